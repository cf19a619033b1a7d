/*
 * Renders the effort level as a plain module. The style comes from the effort table: a level whose
 * lowercased text equals one of five known words uses that word's style if it is set, and any
 * other case uses the table's general style.
 */
#include "modules/effort.hpp"

#include <array>
#include <string_view>

#include "modules/module_rendering.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

// The level's own style when the level is one of the known words, whatever its case.
std::optional<std::string_view> effort_style(const std::optional<std::string>& level,
                                             const std::optional<EffortConfig>& table) {
  // With no effort table there is no style at all, even for a known level.
  if (!table) return std::nullopt;
  if (level) {
    std::string lowered = lower_for_keywords(*level);
    const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 5> levels{{
        {"low", &table->low_style},
        {"medium", &table->medium_style},
        {"high", &table->high_style},
        {"xhigh", &table->xhigh_style},
        {"max", &table->max_style},
    }};
    for (const auto& [word, level_style] : levels) {
      // A known word whose own style is unset falls through to the general style. For example,
      // "HIGH" with no high_style gets table->style.
      if (lowered == word && *level_style) return **level_style;
    }
  }
  return table->style;
}

}  // namespace

std::optional<std::string> render_effort(const Context& context, const VexelConfig& config) {
  std::optional<std::string> level;
  // A missing effort object and a missing level both leave `level` empty, which
  // render_plain_module reports at debug level.
  if (context.effort) level = context.effort->level;
  return render_plain_module(
      plain_table(config.effort), level,
      {log::Level::debug, "vexel::modules::effort", "vexel.effort: effort.level absent from context"},
      effort_style(level, config.effort));
}

}  // namespace vexel
