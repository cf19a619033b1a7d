#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "config/discovery.hpp"
#include "session/context.hpp"

namespace vexel {

/// The `explain` report: every native module's value, its configuration table,
/// and a hint for each module that shows nothing. The session comes from
/// standard input when it is piped, else from the sample session.
std::string explain_report(const std::optional<std::filesystem::path>& config_path);

/// The report for a given session and configuration; `notes` end the report.
std::string build_explain_report(const Context& context, const VexelConfig& config, const ConfigSource& source,
                                 const std::vector<std::string>& notes);

}  // namespace vexel
