#include "modules/context_bar.hpp"

#include <algorithm>

#include "log.hpp"
#include "modules/number_text.hpp"
#include "render/ansi.hpp"
#include "render/format.hpp"

namespace vexel {
namespace {

// A bar wider than any terminal only costs time and memory: 1000 cells, and
// 64 KiB of cell text, are far more than a status line can show.
constexpr std::uint32_t k_max_cells = 1000;
constexpr std::size_t k_max_bar_bytes = 64 * 1024;

// The cells to draw: the configured width, held to the bounds above with a warning.
std::uint32_t bar_width(std::uint32_t width, std::string_view filled_cell, std::string_view empty_cell) {
  std::size_t widest = std::max<std::size_t>({filled_cell.size(), empty_cell.size(), 1});
  auto most = static_cast<std::uint32_t>(std::min<std::size_t>(k_max_cells, k_max_bar_bytes / widest));
  if (width <= most) return width;
  log::warn("vexel::modules::context_bar",
            "vexel.context_bar: width " + std::to_string(width) + " is more than the bar can hold (at most " +
                std::to_string(k_max_cells) + " cells and " + std::to_string(k_max_bar_bytes) +
                " bytes of cell text); drawing " + std::to_string(most) + " cells");
  return most;
}

// Filled cells: the share of the width, truncated, but at least one for any
// known use above zero so that a started conversation never shows as empty.
std::uint32_t filled_cells(std::uint32_t width, double percent, bool known) {
  double cells = width * (percent / 100.0);
  if (!known || !(cells > 0.0)) return 0;
  if (cells >= width) return width;
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(cells), 1);
}

std::string repeated(std::string_view cell, std::uint32_t count) {
  std::string text;
  text.reserve(cell.size() * count);
  for (std::uint32_t i = 0; i < count; ++i) text += cell;
  return text;
}

std::optional<std::string_view> bar_style(const ContextBarConfig& table, double percent, bool known) {
  if (!known) return table.empty_style;
  if (table.critical_threshold && table.critical_style && percent >= *table.critical_threshold) {
    return table.critical_style;
  }
  if (table.warn_threshold && table.warn_style && percent >= *table.warn_threshold) return table.warn_style;
  return table.style;
}

}  // namespace

std::optional<std::string> render_context_bar(const Context& context, const VexelConfig& config) {
  const auto& table = config.context_bar;
  if (table && table->is_disabled()) return std::nullopt;

  double percent = 0.0;
  bool known = false;
  if (context.context_window) {
    if (context.context_window->used_percentage) {
      percent = *context.context_window->used_percentage;
      known = true;
    } else {
      log::debug("vexel::modules::context_bar",
                 "vexel.context_bar: context_window present but used_percentage absent; rendering empty bar");
    }
  }

  std::string_view filled_cell = table && table->filled_char ? std::string_view(*table->filled_char) : "█";
  std::string_view empty_cell = table && table->empty_char ? std::string_view(*table->empty_char) : "░";
  std::uint32_t width = bar_width(table && table->width ? *table->width : 10, filled_cell, empty_cell);
  std::uint32_t filled = filled_cells(width, percent, known);
  std::string text = repeated(filled_cell, filled);
  text += repeated(empty_cell, width - filled);
  text += ' ';
  text += no_decimals(percent);
  text += '%';

  if (!table) return text;
  std::optional<std::string_view> style = bar_style(*table, percent, known);
  if (table->format) {
    std::string rendered = render_format(*table->format, text, table->symbol, style);
    if (rendered.empty()) return std::nullopt;
    return rendered;
  }
  return apply_style(text, style);
}

}  // namespace vexel
