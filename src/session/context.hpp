#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The session document Claude Code writes to standard input on every refresh.
/// Every member at every level may be missing or null (absent here). A member
/// of the wrong JSON type rejects the whole document, except the members
/// marked lenient: newer ones, whose wrong, out-of-range or malformed value is
/// only absent, so that a change to one of them cannot blank the status line.
namespace vexel {

struct Model {
  std::optional<std::string> id;
  std::optional<std::string> display_name;
};

/// The repository the session works in (lenient).
struct Repository {
  std::optional<std::string> host;
  std::optional<std::string> owner;
  std::optional<std::string> name;
};

struct Workspace {
  std::optional<std::string> current_dir;
  std::optional<std::string> project_dir;
  std::optional<std::vector<std::string>> added_dirs;  ///< lenient
  std::optional<std::string> git_worktree;             ///< lenient
  std::optional<Repository> repo;                      ///< lenient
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

/// The pull request of the session's branch (lenient).
struct PullRequest {
  std::optional<std::uint64_t> number;
  std::optional<std::string> url;
  std::optional<std::string> review_state;
};

/// The worktree of a session started with `--worktree` (lenient).
struct Worktree {
  std::optional<std::string> name;
  std::optional<std::string> path;
  std::optional<std::string> branch;
  std::optional<std::string> original_cwd;
  std::optional<std::string> original_branch;
};

/// Extended thinking (lenient).
struct Thinking {
  std::optional<bool> enabled;
};

/// The prompt cache (lenient).
struct PromptCache {
  std::optional<bool> warm;
  std::optional<std::string> ttl;           ///< as sent, such as "5m"
  std::optional<std::uint64_t> expires_at;  ///< epoch seconds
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
  std::optional<std::string> session_name;  ///< lenient
  std::optional<PullRequest> pr;            ///< lenient
  std::optional<Worktree> worktree;         ///< lenient
  std::optional<Thinking> thinking;         ///< lenient
  std::optional<bool> fast_mode;            ///< lenient
  std::optional<PromptCache> prompt_cache;  ///< lenient
};

}  // namespace vexel
