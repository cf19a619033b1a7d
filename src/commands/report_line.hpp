#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "text/visible_text.hpp"

namespace vexel {

/// Receives one line of a command's report, without its line feed.
using ReportLine = std::function<void(std::string_view line)>;

/// `report` receiving each line as `visible_text` shows it: a report echoes
/// paths, file contents and names, which must not act on the terminal.
inline ReportLine visible_lines(ReportLine report) {
  return [report = std::move(report)](std::string_view line) { report(visible_text(line)); };
}

}  // namespace vexel
