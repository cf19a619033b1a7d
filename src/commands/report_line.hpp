#pragma once

#include <functional>
#include <string_view>

namespace vexel {

/// Receives one line of a command's report, without its line feed.
using ReportLine = std::function<void(std::string_view line)>;

}  // namespace vexel
