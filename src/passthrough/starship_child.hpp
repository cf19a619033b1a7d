#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.hpp"
#include "session/context.hpp"

/// What every starship child shares: its environment, working folder, limits
/// and how its output is shown.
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
