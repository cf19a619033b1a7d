#pragma once

#include <filesystem>
#include <optional>

namespace vexel {

/// The first of CLAUDE_HOME, HOME, USERPROFILE that is set, valid Unicode and non-empty.
std::optional<std::filesystem::path> resolve_home_dir();

}  // namespace vexel
