#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The session document Claude Code writes to standard input on every refresh.
/// Every member at every level may be missing or null (absent here); a member
/// of the wrong JSON type rejects the whole document.
namespace vexel {

struct Model {
  std::optional<std::string> id;
  std::optional<std::string> display_name;
};

struct Workspace {
  std::optional<std::string> current_dir;
  std::optional<std::string> project_dir;
};

struct OutputStyle {
  std::optional<std::string> name;
};

struct Cost {
  std::optional<double> total_cost_usd;
  std::optional<std::uint64_t> total_duration_ms;
  std::optional<std::uint64_t> total_api_duration_ms;
  std::optional<std::int64_t> total_lines_added;
  std::optional<std::int64_t> total_lines_removed;
};

struct CurrentUsage {
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> cache_creation_input_tokens;
  std::optional<std::uint64_t> cache_read_input_tokens;
};

struct ContextWindow {
  std::optional<std::uint64_t> total_input_tokens;
  std::optional<std::uint64_t> total_output_tokens;
  std::optional<std::uint64_t> context_window_size;
  std::optional<double> used_percentage;
  std::optional<double> remaining_percentage;
  std::optional<CurrentUsage> current_usage;
};

struct Vim {
  std::optional<std::string> mode;
};

struct Agent {
  std::optional<std::string> name;
};

struct Effort {
  std::optional<std::string> level;
};

struct RateLimitPeriod {
  std::optional<double> used_percentage;
  std::optional<std::uint64_t> resets_at;
};

struct RateLimits {
  std::optional<RateLimitPeriod> five_hour;
  std::optional<RateLimitPeriod> seven_day;
};

struct Context {
  std::optional<std::string> cwd;
  std::optional<std::string> session_id;
  std::optional<std::string> transcript_path;
  std::optional<std::string> version;
  std::optional<bool> exceeds_200k_tokens;
  std::optional<Model> model;
  std::optional<Workspace> workspace;
  std::optional<OutputStyle> output_style;
  std::optional<Cost> cost;
  std::optional<ContextWindow> context_window;
  std::optional<Vim> vim;
  std::optional<Agent> agent;
  std::optional<Effort> effort;
  std::optional<RateLimits> rate_limits;
};

}  // namespace vexel
