/*
 * Renders each context-window figure from the session context as its own token. Each public
 * renderer extracts one value into a SubfieldValue, which pairs display text with a number, or
 * nothing when the context lacks it. It hands that value and an absence message to render_figure.
 * render_figure finds the figure's own sub-table and the [vexel.context_window] parent table by
 * pointer-to-member and passes both to render_subfield. The exceeds-200k marker instead renders
 * straight from the parent table.
 */
#include "modules/context_window.hpp"

#include <initializer_list>
#include <limits>

#include "modules/module_rendering.hpp"
#include "modules/number_text.hpp"
#include "render/ansi.hpp"
#include "render/format.hpp"

namespace vexel {
namespace {

// The log target shared by the absence reports of all the figures.
constexpr std::string_view k_target = "vexel::modules::context_window";

using SubfieldKey = std::optional<SubfieldConfig> ContextWindowConfig::*;

// Absence of any figure is reported at warn level under this module's target.
AbsentValue absent(std::string_view message) { return {log::Level::warn, k_target, message}; }

// Every figure falls back to [vexel.context_window] for the keys its own table
// leaves unset; a disabled family stays off whatever a sub-field table says.
std::optional<std::string> render_figure(const VexelConfig& config, SubfieldKey key,
                                         const std::optional<SubfieldValue>& value, std::string_view absent_message) {
  // A pointer stays null when its table is not configured, so unset configuration reaches
  // render_subfield as null rather than as a default table.
  const ContextWindowConfig* parent = config.context_window ? &*config.context_window : nullptr;
  const SubfieldConfig* sub = parent && parent->*key ? &*(parent->*key) : nullptr;
  bool disabled = (parent && parent->is_disabled()) || (sub && sub->is_disabled());
  return render_subfield(disabled, value, absent(absent_message), sub, parent);
}

std::optional<SubfieldValue> percentage_value(const Context& context,
                                              const std::optional<double> ContextWindow::*field) {
  // Both the window and the chosen field must be present. An absent window and an absent field
  // give the same nullopt, and so the same absence message.
  if (!context.context_window || !(*context.context_window.*field)) return std::nullopt;
  double percent = *(*context.context_window.*field);
  // The text is the percentage written by no_decimals, while the exact value is kept as the
  // number.
  return SubfieldValue{no_decimals(percent), percent};
}

// Counts show as plain decimal integers, such as 200000, with no grouping.
SubfieldValue count_value(std::uint64_t count) { return {std::to_string(count), static_cast<double>(count)}; }

std::optional<SubfieldValue> window_count(const Context& context,
                                          const std::optional<std::uint64_t> ContextWindow::*field) {
  if (!context.context_window || !(*context.context_window.*field)) return std::nullopt;
  return count_value(*(*context.context_window.*field));
}

std::optional<SubfieldValue> current_usage_count(const Context& context,
                                                 const std::optional<std::uint64_t> CurrentUsage::*field) {
  // A missing current_usage block and a missing field inside it both yield nothing.
  if (!context.context_window || !context.context_window->current_usage) return std::nullopt;
  const CurrentUsage& usage = *context.context_window->current_usage;
  if (!(usage.*field)) return std::nullopt;
  return count_value(*(usage.*field));
}

// Thousands with halves rounding up; written so that counts near the top of the range cannot wrap.
std::uint64_t thousands(std::uint64_t count) { return count / 1000 + (count % 1000 >= 500 ? 1 : 0); }

// A sum that stops at the largest count instead of wrapping round to a small one.
std::uint64_t saturating_sum(std::initializer_list<std::uint64_t> counts) {
  std::uint64_t sum = 0;
  for (std::uint64_t count : counts) {
    // The sum clamps at the largest value instead of wrapping: 1200 + 800 gives 2000, but with sum
    // at max - 10, adding 20 gives max because 20 > 10.
    sum = count > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                  : sum + count;
  }
  return sum;
}

}  // namespace

// The used and remaining percentages are taken from the context as given; the remaining one is not
// derived from the used one.
std::optional<std::string> render_context_window_used_percentage(const Context& context, const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::used_percentage,
                       percentage_value(context, &ContextWindow::used_percentage),
                       "vexel.context_window.used_percentage: value absent from context");
}

std::optional<std::string> render_context_window_remaining_percentage(const Context& context,
                                                                      const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::remaining_percentage,
                       percentage_value(context, &ContextWindow::remaining_percentage),
                       "vexel.context_window.remaining_percentage: value absent from context");
}

// The window size shares count formatting with the token totals: the exact count as decimal text.
std::optional<std::string> render_context_window_size(const Context& context, const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::size, window_count(context, &ContextWindow::context_window_size),
                       "vexel.context_window.size: context_window_size absent from context");
}

std::optional<std::string> render_context_window_total_input_tokens(const Context& context, const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::total_input_tokens,
                       window_count(context, &ContextWindow::total_input_tokens),
                       "vexel.context_window.total_input_tokens: value absent from context");
}

std::optional<std::string> render_context_window_total_output_tokens(const Context& context,
                                                                     const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::total_output_tokens,
                       window_count(context, &ContextWindow::total_output_tokens),
                       "vexel.context_window.total_output_tokens: value absent from context");
}

std::optional<std::string> render_context_window_current_usage_input_tokens(const Context& context,
                                                                            const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::current_usage_input_tokens,
                       current_usage_count(context, &CurrentUsage::input_tokens),
                       "vexel.context_window.current_usage.input_tokens: value absent from context");
}

std::optional<std::string> render_context_window_current_usage_output_tokens(const Context& context,
                                                                             const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::current_usage_output_tokens,
                       current_usage_count(context, &CurrentUsage::output_tokens),
                       "vexel.context_window.current_usage.output_tokens: value absent from context");
}

std::optional<std::string> render_context_window_current_usage_cache_creation_input_tokens(const Context& context,
                                                                                           const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::current_usage_cache_creation_input_tokens,
                       current_usage_count(context, &CurrentUsage::cache_creation_input_tokens),
                       "vexel.context_window.current_usage.cache_creation_input_tokens: value absent from context");
}

std::optional<std::string> render_context_window_current_usage_cache_read_input_tokens(const Context& context,
                                                                                       const VexelConfig& config) {
  return render_figure(config, &ContextWindowConfig::current_usage_cache_read_input_tokens,
                       current_usage_count(context, &CurrentUsage::cache_read_input_tokens),
                       "vexel.context_window.current_usage.cache_read_input_tokens: value absent from context");
}

std::optional<std::string> render_context_window_used_tokens(const Context& context, const VexelConfig& config) {
  // Three distinct warnings name what is missing, so the absence checks are made here, in order.
  const auto& window = context.context_window;
  // An empty message means all three parts are present and a value can be built.
  std::string_view missing;
  if (!window) {
    missing = "vexel.context_window.used_tokens: context_window absent from context";
  } else if (!window->current_usage) {
    missing = "vexel.context_window.used_tokens: current_usage absent from context_window";
  } else if (!window->context_window_size) {
    missing = "vexel.context_window.used_tokens: context_window_size absent from context";
  }
  std::optional<SubfieldValue> value;
  if (missing.empty()) {
    const CurrentUsage& usage = *window->current_usage;
    // Used tokens are input plus cache-creation plus cache-read tokens. Output tokens are not
    // counted, and any absent count is taken as zero.
    std::uint64_t used = saturating_sum({usage.input_tokens.value_or(0), usage.cache_creation_input_tokens.value_or(0),
                                         usage.cache_read_input_tokens.value_or(0)});
    // An absent percentage shows as 0 without a warning, since only the three checks above produce
    // one.
    double percent = window->used_percentage.value_or(0.0);
    // Example: a percentage of 42.0 with no_decimals writing 42, counts 12,400 + 2,000 + 90,100 =
    // 104,500 and a window of 200,000 give "42%(105k/200k)", because thousands rounds 104,500 half
    // up to 105.
    value = SubfieldValue{no_decimals(percent) + "%(" + std::to_string(thousands(used)) + "k/" +
                              std::to_string(thousands(*window->context_window_size)) + "k)",
                          percent};
  }
  // When something is missing, value stays empty and render_subfield receives that specific
  // message as the absence report.
  return render_figure(config, &ContextWindowConfig::used_tokens, value, missing);
}

std::optional<std::string> render_context_window_exceeds_200k(const Context& context, const VexelConfig& config) {
  const auto& table = config.context_window;
  // Only the parent table configures this marker; it has no sub-table of its own.
  if (table && table->is_disabled()) return std::nullopt;
  // An absent flag counts as false, so the marker is hidden quietly with no warning.
  if (!context.exceeds_200k_tokens.value_or(false)) return std::nullopt;
  // A configured symbol replaces the default text entirely.
  std::string_view text = table && table->symbol ? std::string_view(*table->symbol) : ">200k";
  std::optional<std::string_view> style = table_style(table);
  if (table && table->format) {
    // The marker text fills both the value slot and the symbol slot of the format.
    std::string rendered = render_format(*table->format, text, text, style);
    // A format that renders to nothing hides the token.
    if (rendered.empty()) return std::nullopt;
    return rendered;
  }
  return apply_style(text, style);
}

}  // namespace vexel
