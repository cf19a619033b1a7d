/*
 * Renders cost and activity figures from the session context. render_cost shows the total in a
 * configurable currency, with threshold styles, as a plain module. Each sub-field renderer
 * extracts one value into a SubfieldValue and goes through render_cost_subfield, which uses only
 * the sub-field's own table. duration_text formats milliseconds compactly for the duration
 * sub-fields.
 */
#include "modules/cost.hpp"

#include "modules/module_rendering.hpp"
#include "modules/number_text.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::modules::cost";

AbsentValue absent(std::string_view message) { return {log::Level::warn, k_target, message}; }

// A sub-field of a disabled [vexel.cost] stays on when its own table says `disabled = false`.
bool subfield_disabled(const VexelConfig& config, const std::optional<SubfieldConfig> CostConfig::*field) {
  // With no [vexel.cost] table at all, every sub-field is on.
  if (!config.cost) return false;
  const auto& sub = (*config.cost).*field;
  // The sub-field's explicit setting wins in either direction; only when it is unset does the
  // parent's disabled state apply.
  if (sub && sub->disabled) return *sub->disabled;
  return config.cost->is_disabled();
}

// Nothing of [vexel.cost] itself reaches a sub-field: only the sub-field's own table.
std::optional<std::string> render_cost_subfield(const VexelConfig& config,
                                                const std::optional<SubfieldConfig> CostConfig::*field,
                                                const std::optional<SubfieldValue>& value,
                                                std::string_view absent_message) {
  const SubfieldConfig* sub = nullptr;
  if (config.cost && (*config.cost).*field) sub = &*((*config.cost).*field);
  return render_subfield(subfield_disabled(config, field), value, absent(absent_message), sub, nullptr);
}

template <class T>
const std::optional<T>* cost_field(const Context& context, const std::optional<T> Cost::*field) {
  // Returns a pointer to the engaged optional, or null when the cost block or the field is
  // missing, so callers dereference twice to reach the value.
  if (!context.cost || !((*context.cost).*field)) return nullptr;
  return &((*context.cost).*field);
}

std::optional<SubfieldValue> duration_value(const Context& context, const std::optional<std::uint64_t> Cost::*field) {
  const auto* ms = cost_field(context, field);
  if (!ms) return std::nullopt;
  // The text is the readable duration, while the number keeps the raw milliseconds.
  return SubfieldValue{duration_text(**ms), static_cast<double>(**ms)};
}

std::optional<SubfieldValue> lines_value(const Context& context, const std::optional<std::int64_t> Cost::*field) {
  const auto* lines = cost_field(context, field);
  if (!lines) return std::nullopt;
  return SubfieldValue{std::to_string(**lines), static_cast<double>(**lines)};
}

}  // namespace

std::string duration_text(std::uint64_t ms) {
  // Below one second the raw milliseconds show, so 950 ms gives "950ms".
  if (ms < 1000) return std::to_string(ms) + "ms";
  std::uint64_t hours = ms / 3600000;
  // Minutes are taken within the current hour: 3,725,000 ms gives 1 hour, 2 minutes and 5 seconds,
  // shown as "1h2m5s".
  std::uint64_t minutes = ms / 1000 % 3600 / 60;
  std::uint64_t seconds = ms / 1000 % 60;
  if (ms >= 3600000) return std::to_string(hours) + "h" + std::to_string(minutes) + "m" + std::to_string(seconds) + "s";
  // From 60 s up to an hour: 125,000 ms gives "2m5s", while 59,999 ms gives "59s" because the
  // partial second is truncated.
  if (ms / 1000 >= 60) return std::to_string(minutes) + "m" + std::to_string(seconds) + "s";
  return std::to_string(seconds) + "s";
}

std::optional<std::string> render_cost(const Context& context, const VexelConfig& config) {
  const auto& table = config.cost;
  std::optional<std::string> text;
  std::optional<std::string_view> style = table_style(table);
  if (const auto* usd = cost_field(context, &Cost::total_cost_usd)) {
    // Amount, symbol and thresholds are all in the shown currency.
    double amount = **usd;
    // Starts from the $ symbol; the amount is appended later with two decimals through
    // fixed_decimals, so 1.234 shows as 1.23.
    text = "$";
    if (table) {
      // The rate defaults to 1, so with no rate set the amount stays in dollars, with the $ symbol
      // unless a symbol is configured.
      amount *= table->conversion_rate.value_or(1.0);
      if (table->currency_symbol) text = *table->currency_symbol;
      // Critical is checked first, so it wins when both thresholds are met. A threshold without
      // its style is ignored.
      if (table->critical_threshold && table->critical_style && amount >= *table->critical_threshold) {
        style = *table->critical_style;
      } else if (table->warn_threshold && table->warn_style && amount >= *table->warn_threshold) {
        style = *table->warn_style;
      }
    }
    *text += fixed_decimals(amount, 2);
  }
  // With no total, text stays empty and the absence message goes to render_plain_module instead.
  return render_plain_module(plain_table(table), text, absent("vexel.cost: total_cost_usd absent from context"), style);
}

std::optional<std::string> render_cost_total_cost_usd(const Context& context, const VexelConfig& config) {
  std::optional<SubfieldValue> value;
  // The sub-field shows the raw dollar amount to four decimals, with no conversion and no currency
  // symbol.
  if (const auto* usd = cost_field(context, &Cost::total_cost_usd))
    value = SubfieldValue{fixed_decimals(**usd, 4), **usd};
  return render_cost_subfield(config, &CostConfig::total_cost_usd, value,
                              "vexel.cost.total_cost_usd: value absent from context");
}

std::optional<std::string> render_cost_total_duration(const Context& context, const VexelConfig& config) {
  return render_cost_subfield(config, &CostConfig::total_duration_ms, duration_value(context, &Cost::total_duration_ms),
                              "vexel.cost.total_duration_ms: value absent from context");
}

std::optional<std::string> render_cost_total_api_duration(const Context& context, const VexelConfig& config) {
  return render_cost_subfield(config, &CostConfig::total_api_duration_ms,
                              duration_value(context, &Cost::total_api_duration_ms),
                              "vexel.cost.total_api_duration_ms: value absent from context");
}

std::optional<std::string> render_cost_total_lines_added(const Context& context, const VexelConfig& config) {
  return render_cost_subfield(config, &CostConfig::total_lines_added, lines_value(context, &Cost::total_lines_added),
                              "vexel.cost.total_lines_added: value absent from context");
}

std::optional<std::string> render_cost_total_lines_removed(const Context& context, const VexelConfig& config) {
  return render_cost_subfield(config, &CostConfig::total_lines_removed,
                              lines_value(context, &Cost::total_lines_removed),
                              "vexel.cost.total_lines_removed: value absent from context");
}

}  // namespace vexel
