/*
 * Builds the closing Layout section of `explain`. It asks layout_report to render the lines for
 * this context and configuration, then turns each fitted line into one text line with its natural
 * width. When the row width is known, the line also says what fitting would do to it. A
 * configuration without a layout report gives no lines at all.
 */
#include "commands/explain_layout.hpp"

#include "render/line_renderer.hpp"
#include "text/comma_separated.hpp"

namespace vexel {
namespace {

std::string overflow_name(Overflow overflow) {
  switch (overflow) {
    case Overflow::none:
      return "none";
    case Overflow::drop:
      return "drop";
    case Overflow::wrap:
      return "wrap";
    case Overflow::truncate:
      return "truncate";
  }
  // Reached only for a value outside the four enumerators, which gives an empty name.
  return {};
}

std::string line_fit(std::size_t number, const FittedLine& line, bool known) {
  std::string text = "line " + std::to_string(number) + ": " + std::to_string(line.natural_width) + " cells";
  if (!known) return text;
  std::vector<std::string> changes;
  if (!line.dropped.empty()) changes.push_back("would leave out " + comma_separated(line.dropped));
  if (line.rows.size() > 1) changes.push_back("would wrap into " + std::to_string(line.rows.size()) + " rows");
  if (line.cut) changes.push_back("would be cut with an ellipsis");
  if (changes.empty()) return text + ", fits";
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i == 0 ? ", " : "; ") + changes[i];
  return text;
}

}  // namespace

std::vector<std::string> explain_layout_section(const Context& context, const VexelConfig& config,
                                                std::optional<std::string_view> columns) {
  std::optional<LayoutReport> report = layout_report(context, config, columns);
  if (!report) return {};
  std::string rule;
  // The rule is 62 copies of a multi-byte box-drawing character, so it is built by appending; the
  // string count constructor repeats single bytes only.
  for (int i = 0; i < 62; ++i) rule += "─";
  std::vector<std::string> lines{"", "─── Layout " + rule, "", "width:    " + describe_row_width(report->width)};
  // When the width has no cell count, the overflow line is left out and line_fit reports widths
  // only.
  const bool known = report->width.cells.has_value();
  if (report->width.source == RowWidth::Source::columns_missing)
    lines.push_back(
        "          (a shell keeps COLUMNS to itself: run `COLUMNS=$COLUMNS vexel explain` to see this "
        "terminal's width)");
  if (known) lines.push_back("overflow: " + overflow_name(report->overflow));
  for (std::size_t i = 0; i < report->lines.size(); ++i) lines.push_back(line_fit(i + 1, report->lines[i], known));
  return lines;
}

}  // namespace vexel
