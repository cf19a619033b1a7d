/*
 * Turns a configured width or the COLUMNS text into the width lines are fitted to, and words that
 * width for reports. resolve_row_width prefers the configured number, clamped to 1 through the
 * cap, and otherwise parses COLUMNS. When neither gives a width, it returns with no cells, and
 * describe_row_width then says why.
 */
#include "render/row_width.hpp"

#include <algorithm>

namespace vexel {

std::optional<std::size_t> parse_columns(std::string_view columns) {
  if (columns.empty() || columns.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // Leading zeros are harmless; any longer number is past the cap anyway.
  std::size_t start = std::min(columns.find_first_not_of('0'), columns.size());
  std::string_view digits = columns.substr(start);
  // More than five digits is always past the 10,000 cap, so rejecting them first keeps the sum
  // from overflowing. All zeros leave no digits and are rejected, so 0 is never a width.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::size_t value = 0;
  for (char digit : digits) value = value * 10 + static_cast<std::size_t>(digit - '0');
  if (value > k_max_row_width) return std::nullopt;
  return value;
}

RowWidth resolve_row_width(std::optional<std::int64_t> configured, std::size_t margin,
                           std::optional<std::string_view> columns) {
  RowWidth width;
  if (configured) {
    width.source = RowWidth::Source::configured;
    width.total = static_cast<std::size_t>(std::clamp<std::int64_t>(*configured, 1, k_max_row_width));
  } else if (!columns) {
    return width;
  } else if (auto parsed = parse_columns(*columns)) {
    width.source = RowWidth::Source::columns;
    width.total = *parsed;
  } else {
    width.source = RowWidth::Source::columns_invalid;
    return width;
  }
  // The margin is held to the total, so cells never underflows: a total of 2 with a margin of 3
  // gives a margin of 2 and 0 cells.
  width.margin = std::min(margin, width.total);
  width.cells = width.total - width.margin;
  return width;
}

std::string describe_row_width(const RowWidth& width) {
  switch (width.source) {
    case RowWidth::Source::columns_missing:
      return "unknown (COLUMNS is not set): lines are not fitted";
    case RowWidth::Source::columns_invalid:
      return "unknown (COLUMNS is not a whole number from 1 to " + std::to_string(k_max_row_width) +
             "): lines are not fitted";
    case RowWidth::Source::columns:
    case RowWidth::Source::configured:
      break;
  }
  std::string from = width.source == RowWidth::Source::columns ? "COLUMNS " : "[vexel.layout] width ";
  return std::to_string(*width.cells) + (*width.cells == 1 ? " cell (" : " cells (") + from +
         std::to_string(width.total) + " less a margin of " + std::to_string(width.margin) + ")";
}

}  // namespace vexel
