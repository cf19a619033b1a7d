#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/grapheme.hpp"

/// Fitting one rendered status line to the width of the row: separators that
/// show only between pieces with text, flexible space, and what to do with a
/// line that is too wide. Pure: it sees rendered texts, never modules.
namespace vexel {

/// What happens to a line wider than the row.
enum class Overflow {
  none,      ///< printed as it is
  drop,      ///< whole pieces left out, lowest priority first; a last piece too wide is cut
  wrap,      ///< whole pieces moved to rows below, up to a number of rows, then dropped
  truncate,  ///< cut at the width with "…"
};

/// A piece's priority when nothing sets one.
inline constexpr int k_default_priority = 50;

/// One element of a rendered line, in template order.
struct LayoutItem {
  enum class Kind {
    piece,      ///< what one token or style group rendered (possibly nothing)
    literal,    ///< template text outside groups: always kept as written
    separator,  ///< shown only between two pieces with text
    flex,       ///< spaces that push what follows to the right edge
  };
  Kind kind = Kind::literal;
  std::string text;                   ///< rendered text; for a separator its text before styling
  std::string style;                  ///< separator: its style
  bool from_neighbours = false;       ///< separator: colours from the backgrounds of the pieces beside it
  bool at_edges = false;              ///< separator: also shown at either end of a row, beside one piece
  int priority = k_default_priority;  ///< piece: the lowest are left out first
  std::string name;                   ///< piece: how reports name it, such as "$vexel.cost"

  static LayoutItem piece(std::string text, std::string name, int priority = k_default_priority);
  static LayoutItem literal(std::string text);
  static LayoutItem flex();
};

struct LayoutOptions {
  std::optional<std::size_t> width;  ///< cells a row may take; absent when the width is unknown
  Overflow overflow = Overflow::drop;
  std::size_t max_lines = 3;  ///< rows a wrapped line may take
  WidthOptions text;
};

struct FittedLine {
  std::vector<std::string> rows;     ///< the line, or its rows when wrapped; a row may be empty
  std::vector<std::string> dropped;  ///< names of the pieces left out, in line order
  bool cut = false;                  ///< a row was cut with "…"
  std::size_t natural_width = 0;     ///< cells the line takes with nothing left out and no flex
};

/// Fits one line. Separators are chosen whatever the width: a run of them
/// between two pieces with text shows as its first; at the ends of a row, on
/// either side of a flex, or beside only empty pieces, they vanish (there an
/// `at_edges` one shows: the first of the run after a piece, the last before
/// one). Literal text stays as written. The text after the
/// last flex is the right group, kept whole at the right edge while pieces
/// before it can go. Without a width nothing else changes: flex is empty.
/// With one, flex tokens share the free cells (the rightmost take the
/// remainder, one cell each) and an overflowing line is handled as
/// `options.overflow` says. O(n log n) in the number of items, linear in the
/// text; allocates no more than the text and `options.width` cells.
FittedLine fit_line(const std::vector<LayoutItem>& items, const LayoutOptions& options);

}  // namespace vexel
