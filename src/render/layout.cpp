#include "render/layout.hpp"

#include <algorithm>
#include <utility>

#include "render/ansi.hpp"
#include "render/piece_colours.hpp"
#include "text/display_width.hpp"

namespace vexel {
namespace {

constexpr std::size_t k_none = static_cast<std::size_t>(-1);

// One output row: a stretch of the line's items and, on the first row of a
// line with a right group, that group (with the flex before it).
struct Row {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool with_right = false;
  bool continued = false;  ///< a row below the first: its leading blanks go
};

// A separator that shows, and the pieces with text on either side of it.
struct Shown {
  std::size_t separator;
  std::size_t left;
  std::size_t right;
};

// What a walk over a row decided, for rendering it.
struct Trace {
  std::vector<Shown> shown;                                  // in item order
  std::vector<std::pair<std::size_t, std::size_t>> trimmed;  // literal, leading bytes left out
};

// A row walked so far: its width with the separators chosen until now, and
// the separators met since its last piece with text.
struct RowState {
  std::size_t width = 0;
  std::size_t last_piece = k_none;  ///< since the row's start or its last flex
  bool any_piece = false;
  bool trimming = false;
  std::size_t first_separator = k_none;
  std::size_t first_edge = k_none;
  std::size_t last_edge = k_none;
};

class LineFitter {
 public:
  LineFitter(const std::vector<LayoutItem>& items, const LayoutOptions& options)
      : m_items(items), m_options(options), m_widths(items.size()), m_dropped(items.size(), 0) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      m_widths[i] = items[i].kind == LayoutItem::Kind::flex ? 0 : display_width(items[i].text, options.text);
      if (items[i].kind == LayoutItem::Kind::flex) m_flex_last = i;
    }
    m_left_end = m_flex_last == k_none ? items.size() : m_flex_last;
    order_candidates();
  }

  FittedLine fit() {
    FittedLine fitted;
    fitted.natural_width = line_width();
    const Row whole = whole_line();
    std::vector<Row> rows{whole};
    std::size_t drops = 0;
    const bool cut = m_options.width && m_options.overflow != Overflow::none;
    if (m_options.width && m_options.overflow == Overflow::drop) {
      drops = least_drops([&] { return line_width() <= *m_options.width; });
    } else if (m_options.width && m_options.overflow == Overflow::wrap) {
      drops = least_drops([&] { return wrap(rows); });
      wrap(rows);
    }
    for (const Row& row : rows) fitted.rows.push_back(render_row(row, cut, fitted.cut));
    std::vector<std::size_t> dropped(m_candidates.begin(), m_candidates.begin() + static_cast<std::ptrdiff_t>(drops));
    std::sort(dropped.begin(), dropped.end());
    for (std::size_t i : dropped) fitted.dropped.push_back(m_items[i].name);
    return fitted;
  }

 private:
  bool has_text(std::size_t i) const {
    return m_items[i].kind == LayoutItem::Kind::piece && m_widths[i] > 0 && !m_dropped[i];
  }

  // The order pieces are left out in: those before the right group first,
  // then the group's; within each, the lowest priority first and, among
  // equals, the rightmost first.
  void order_candidates() {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (has_text(i)) m_candidates.push_back(i);
    std::sort(m_candidates.begin(), m_candidates.end(), [&](std::size_t a, std::size_t b) {
      bool right_a = a > m_left_end, right_b = b > m_left_end;
      if (right_a != right_b) return right_b;
      if (m_items[a].priority != m_items[b].priority) return m_items[a].priority < m_items[b].priority;
      return a > b;
    });
  }

  void drop_first(std::size_t count) {
    for (std::size_t n = 0; n < m_candidates.size(); ++n) m_dropped[m_candidates[n]] = n < count;
  }

  // The fewest pieces to leave out, in candidate order, for `fits` to hold;
  // all but one when nothing does. Leaving out more never widens a row, so
  // a bisection finds it.
  template <typename Fits>
  std::size_t least_drops(Fits fits) {
    std::size_t low = 0, high = m_candidates.empty() ? 0 : m_candidates.size() - 1;
    drop_first(0);
    if (fits()) return 0;
    drop_first(high);
    if (!fits()) return high;
    while (high - low > 1) {  // fits(high) and not fits(low)
      std::size_t middle = low + (high - low) / 2;
      drop_first(middle);
      (fits() ? high : low) = middle;
    }
    drop_first(high);
    return high;
  }

  void add(RowState& state, std::size_t i, Trace* trace) const {
    const LayoutItem& item = m_items[i];
    switch (item.kind) {
      case LayoutItem::Kind::piece: {
        if (!has_text(i)) return;
        std::size_t chosen = state.last_piece != k_none ? state.first_separator : state.last_edge;
        if (chosen != k_none) {
          state.width += m_widths[chosen];
          if (trace) trace->shown.push_back({chosen, state.last_piece, i});
        }
        state.width += m_widths[i];
        state.last_piece = i;
        state.any_piece = true;
        state.trimming = false;
        state.first_separator = state.first_edge = state.last_edge = k_none;
        return;
      }
      case LayoutItem::Kind::literal: {
        std::size_t blanks = 0;
        if (state.trimming) {
          blanks = std::min(item.text.find_first_not_of(' '), item.text.size());
          if (blanks < item.text.size()) state.trimming = false;
          if (blanks > 0 && trace) trace->trimmed.emplace_back(i, blanks);
        }
        state.width += m_widths[i] - std::min(blanks, m_widths[i]);
        return;
      }
      case LayoutItem::Kind::separator:
        if (state.first_separator == k_none) state.first_separator = i;
        if (item.at_edges) {
          if (state.first_edge == k_none) state.first_edge = i;
          state.last_edge = i;
        }
        return;
      case LayoutItem::Kind::flex:
        // Blank space parts pieces as the row's ends do: no separator
        // reaches across it.
        state.width = close(state, trace);
        state.last_piece = state.first_separator = state.first_edge = state.last_edge = k_none;
        return;
    }
  }

  // The row's width once it ends here: an edge separator may follow its last piece.
  std::size_t close(const RowState& state, Trace* trace) const {
    if (state.last_piece == k_none || state.first_edge == k_none) return state.width;
    if (trace) trace->shown.push_back({state.first_edge, state.last_piece, k_none});
    return state.width + m_widths[state.first_edge];
  }

  void walk(RowState& state, const Row& row, Trace* trace) const {
    for (std::size_t i = row.begin; i < row.end; ++i) add(state, i, trace);
    if (row.with_right)
      for (std::size_t i = m_left_end; i < m_items.size(); ++i) add(state, i, trace);
  }

  Row whole_line() const { return {.begin = 0, .end = m_left_end, .with_right = m_flex_last != k_none}; }

  std::size_t line_width() const {
    RowState state;
    walk(state, whole_line(), nullptr);
    return close(state, nullptr);
  }

  // Lays the pieces before the right group out in rows, each piece on the
  // row it started on if it fits there and on a new one otherwise, no more
  // rows than allowed. True when every row fits.
  bool wrap(std::vector<Row>& rows) const {
    const std::size_t width = *m_options.width;
    const std::size_t max_rows = std::max<std::size_t>(m_options.max_lines, 1);
    const bool has_right = m_flex_last != k_none;
    // The right group's width; the flex before it parts it from the pieces
    // of the first row, so they do not change it.
    RowState right_group;
    for (std::size_t i = m_left_end; i < m_items.size(); ++i) add(right_group, i, nullptr);
    const std::size_t right_width = has_right ? close(right_group, nullptr) : 0;
    const bool right_has_text = right_width > 0;
    std::size_t last_piece = k_none;
    for (std::size_t i = 0; i < m_left_end; ++i)
      if (has_text(i)) last_piece = i;

    rows.assign(1, Row{.begin = 0, .end = 0, .with_right = has_right});
    RowState state;
    bool fits = true;
    for (std::size_t p = 0; p < m_left_end; ++p) {
      if (!has_text(p)) continue;
      auto trial_width = [&](RowState& trial) {
        for (std::size_t i = rows.back().end; i <= p; ++i) add(trial, i, nullptr);
        bool first_row = rows.size() == 1 && has_right;
        if (p != last_piece) return trial.width + (first_row ? right_width : 0);
        RowState rest = trial;
        for (std::size_t i = p + 1; i < m_left_end; ++i) add(rest, i, nullptr);
        if (first_row)
          for (std::size_t i = m_left_end; i < m_items.size(); ++i) add(rest, i, nullptr);
        return close(rest, nullptr);
      };
      RowState trial = state;
      std::size_t needed = trial_width(trial);
      // The first row of a line with a right group may hold that group alone.
      bool row_empty = !state.any_piece && !(rows.size() == 1 && right_has_text);
      if (needed > width && !row_empty && rows.size() < max_rows) {
        rows.push_back(Row{.begin = rows.back().end, .end = rows.back().end, .continued = true});
        state = RowState{};
        state.trimming = true;
        trial = state;
        needed = trial_width(trial);
      }
      if (needed > width) fits = false;
      state = trial;
      rows.back().end = p + 1;
    }
    rows.back().end = m_left_end;
    if (rows.size() == 1 && right_width > width) fits = false;
    return fits;
  }

  std::string render_separator(const Shown& shown) const {
    const LayoutItem& separator = m_items[shown.separator];
    if (!separator.from_neighbours) return apply_style(separator.text, separator.style);
    // Powerline: drawn in the left piece's background on the right one's;
    // at an end of the row, in the background of its one neighbour.
    std::optional<std::string> foreground, background;
    if (shown.left != k_none) {
      foreground = piece_backgrounds(m_items[shown.left].text, m_options.text).last;
      if (shown.right != k_none) background = piece_backgrounds(m_items[shown.right].text, m_options.text).first;
    } else if (shown.right != k_none) {
      foreground = piece_backgrounds(m_items[shown.right].text, m_options.text).first;
    }
    std::string style = separator.style;
    if (foreground) style += " fg:" + *foreground;
    if (background) style += " bg:" + *background;
    return apply_style(separator.text, style);
  }

  std::string render_row(const Row& row, bool cut_allowed, bool& was_cut) const {
    Trace trace;
    RowState state;
    state.trimming = row.continued;
    walk(state, row, &trace);
    const std::size_t width = close(state, &trace);

    std::size_t flex_count = 0;
    auto count_flex = [&](std::size_t i) { flex_count += m_items[i].kind == LayoutItem::Kind::flex; };
    for (std::size_t i = row.begin; i < row.end; ++i) count_flex(i);
    if (row.with_right) count_flex(m_left_end);
    // Flex fills the row only when there is something to push about and room to do it.
    std::size_t free = 0;
    if (m_options.width && width > 0 && width <= *m_options.width) free = *m_options.width - width;

    std::string left, right;
    std::size_t shown = 0, trimmed = 0, flex_seen = 0;
    auto emit = [&](std::size_t i) {
      std::string& out = row.with_right && i >= m_left_end ? right : left;
      const LayoutItem& item = m_items[i];
      switch (item.kind) {
        case LayoutItem::Kind::piece:
          if (!m_dropped[i]) out += item.text;
          break;
        case LayoutItem::Kind::literal: {
          std::size_t skip = 0;
          if (trimmed < trace.trimmed.size() && trace.trimmed[trimmed].first == i)
            skip = trace.trimmed[trimmed++].second;
          out.append(item.text, skip);
          break;
        }
        case LayoutItem::Kind::separator:
          if (shown < trace.shown.size() && trace.shown[shown].separator == i)
            out += render_separator(trace.shown[shown++]);
          break;
        case LayoutItem::Kind::flex:
          if (free > 0) {
            // The rightmost flex tokens take the remainder, one cell each.
            std::size_t share = free / flex_count, extra = free % flex_count;
            out.append(share + (flex_seen >= flex_count - extra ? 1 : 0), ' ');
          }
          ++flex_seen;
          break;
      }
    };
    for (std::size_t i = row.begin; i < row.end; ++i) emit(i);
    if (row.with_right)
      for (std::size_t i = m_left_end; i < m_items.size(); ++i) emit(i);

    if (!cut_allowed || width <= *m_options.width) return left + right;
    was_cut = true;
    const std::size_t limit = *m_options.width;
    // The right group stays whole while the text before it can give way.
    std::size_t right_width = display_width(right, m_options.text);
    if (right.empty() || right_width >= limit) return cut_to_width(left + right, limit, m_options.text);
    std::string fitted = cut_to_width(left, limit - right_width, m_options.text);
    std::size_t gap = limit - right_width - display_width(fitted, m_options.text);
    return fitted + std::string(gap, ' ') + right;
  }

  const std::vector<LayoutItem>& m_items;
  const LayoutOptions& m_options;
  std::vector<std::size_t> m_widths;
  std::vector<char> m_dropped;
  std::vector<std::size_t> m_candidates;
  std::size_t m_flex_last = k_none;
  std::size_t m_left_end = 0;
};

}  // namespace

LayoutItem LayoutItem::piece(std::string text, std::string name, int priority) {
  LayoutItem item;
  item.kind = Kind::piece;
  item.text = std::move(text);
  item.name = std::move(name);
  item.priority = priority;
  return item;
}

LayoutItem LayoutItem::literal(std::string text) {
  LayoutItem item;
  item.text = std::move(text);
  return item;
}

LayoutItem LayoutItem::flex() {
  LayoutItem item;
  item.kind = Kind::flex;
  return item;
}

FittedLine fit_line(const std::vector<LayoutItem>& items, const LayoutOptions& options) {
  return LineFitter(items, options).fit();
}

}  // namespace vexel
