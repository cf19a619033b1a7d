#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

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

/// The largest session document accepted: Claude Code sends a few kilobytes.
inline constexpr std::size_t k_max_session_bytes = 4 << 20;

/// Parses exactly one session document. The error text names the problem and
/// its line and column. No control characters are removed.
tl::expected<Context, std::string> parse_session(std::string_view text);

/// Reads standard input to its end, checks it and parses it; every text field
/// of the result is free of control characters. Waiting is bounded: a complete
/// document on a stream that stays open is parsed after a short grace period,
/// and a stream that stays open without one ends after a few seconds. More
/// than `k_max_session_bytes` is an error, and no more is read.
tl::expected<Context, std::string> read_session();

/// `text` without the code points U+0000-U+001F and U+007F-U+009F.
std::string strip_control_characters(std::string_view text);

/// Tells, byte by byte, whether a complete top-level JSON object, array or
/// string has arrived; used to stop waiting on a stream that is never closed.
class JsonCompleteness {
 public:
  void feed(std::string_view bytes);
  bool complete() const { return m_complete; }

 private:
  int m_depth = 0;
  bool m_in_string = false;
  bool m_escape = false;
  bool m_complete = false;
};

}  // namespace vexel
