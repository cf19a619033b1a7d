#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vexel {

/// The `explain` report: every native module's value, its configuration table,
/// and a hint for each module that shows nothing.
std::string explain_report(const std::optional<std::filesystem::path>& config_path);

}  // namespace vexel
