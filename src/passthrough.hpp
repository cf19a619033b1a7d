#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config.hpp"
#include "context.hpp"
#include "platform/process.hpp"

/// Tokens answered by the starship program: `starship module <name>` for every
/// non-native `$name`, `starship prompt` for `$starship_prompt`. Each answer is
/// cached for five seconds in the "vexel" folder beside the transcript.
namespace vexel {

/// Variables set for a starship child on top of the inherited environment.
using ChildEnv = std::vector<std::pair<std::string, std::string>>;

/// How long a starship child may run before it is killed with everything it
/// started: well above starship's own limit for one command it runs (500 ms
/// by default), so only a starship that is stuck or stopped reaches it.
inline constexpr std::chrono::milliseconds k_starship_deadline{2000};
/// The most read of a starship child's output; one that prints more failed.
inline constexpr std::size_t k_max_starship_output = 64 << 10;

/// Why a child was cut short, as a detail for the warning about a failed
/// child: " (killed after 2 s without finishing)" or " (killed after printing
/// more than 64 KiB)"; empty for a child that ended by itself.
std::string cutoff_detail(const platform::ProcessResult& result, const platform::ProcessSpec& command);

/// The output of `starship module <name>` for a non-native line token, from
/// the five-second cache beside the transcript when it is fresh. Nothing when
/// starship is missing, fails or prints nothing.
std::optional<std::string> render_passthrough(std::string_view name, const Context& context);

/// The user's whole starship prompt, without its line break and prompt
/// character: `starship prompt` run with a temporary copy of the user's
/// starship configuration in which those two modules are disabled.
std::optional<std::string> render_starship_prompt(const Context& context, const VexelConfig& config);

/// The cache file "{stem}-starship-{name}" beside `transcript_path`, with the
/// characters of `name` that could leave the folder replaced. Nothing when the
/// transcript path has no parent, no file name or a stem that is not valid
/// Unicode, or when `name` holds a NUL (no file can be named after it).
std::optional<std::filesystem::path> passthrough_cache_path(std::string_view name, std::string_view transcript_path);

/// The cached text when the file exists, is less than five seconds older than
/// `now` (a modification time after `now` is a miss) and is valid UTF-8.
std::optional<std::string> read_passthrough_cache(
    std::string_view name, std::string_view transcript_path,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

/// Replaces the cache file's content with `text`, creating its folder. Failures are ignored.
void write_passthrough_cache(std::string_view name, std::string_view transcript_path, std::string_view text);

/// The nine `VEXEL_` variables describing the session, every one always set
/// (empty when the session lacks the value), without NUL characters.
ChildEnv passthrough_env(const Context& context);

/// The directory a starship child starts in: `workspace.current_dir`, else
/// `cwd`; nothing when the session has neither.
std::optional<std::string> passthrough_cwd(const Context& context);

/// A child's standard output as shown: invalid UTF-8 replaced by U+FFFD and
/// trailing carriage returns and line feeds removed. Nothing when that leaves
/// no text.
std::optional<std::string> passthrough_output(std::string_view raw);

}  // namespace vexel
