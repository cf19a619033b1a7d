#pragma once

#include <filesystem>
#include <optional>

namespace vexel {

/// The first of CLAUDE_HOME, HOME, USERPROFILE that is set, valid Unicode and
/// non-empty; HOME and USERPROFILE count only when they hold an absolute path.
std::optional<std::filesystem::path> resolve_home_dir();

/// The folder the variable `name` (HOME, USERPROFILE) names: nothing when it
/// is unset, not valid Unicode, empty or relative. A relative value is no home
/// folder: files below it would land wherever the command happens to run.
std::optional<std::filesystem::path> home_variable(const char* name);

}  // namespace vexel
