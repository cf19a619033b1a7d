#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexel {

/// The widest row vexel lays out, whatever the terminal or the configuration says.
inline constexpr std::size_t k_max_row_width = 10'000;

/// Cells Claude Code keeps beside the status line unless configured otherwise.
inline constexpr std::size_t k_default_margin = 3;

/// The width lines are fitted to, and where it came from.
struct RowWidth {
  enum class Source {
    columns,          ///< the COLUMNS environment variable
    configured,       ///< a number in the configuration
    columns_missing,  ///< unknown: COLUMNS is not set
    columns_invalid,  ///< unknown: COLUMNS is not a whole number from 1 to the cap
  };
  std::optional<std::size_t> cells;  ///< what a line may take, the margin taken off; absent when unknown
  Source source = Source::columns_missing;
  std::size_t total = 0;   ///< the width before the margin
  std::size_t margin = 0;  ///< the margin taken off
};

/// COLUMNS as a width: only ASCII digits, a value from 1 to the cap.
std::optional<std::size_t> parse_columns(std::string_view columns);

/// The width to fit to: `configured` when set (held to 1 to the cap), else
/// `columns` when it parses, else unknown. The margin is taken off whatever
/// the source, down to no cells at all.
RowWidth resolve_row_width(std::optional<std::int64_t> configured, std::size_t margin,
                           std::optional<std::string_view> columns);

/// One line for reports, such as "77 cells (COLUMNS 80 less a margin of 3)".
std::string describe_row_width(const RowWidth& width);

}  // namespace vexel
