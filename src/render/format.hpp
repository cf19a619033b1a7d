#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"

/// The module format language: the `format` template of a module table, and
/// the threshold-aware styling of numeric values.
namespace vexel {

/// The most text one module format renders: a format that repeats `$value`
/// could otherwise multiply its value's size by its own.
inline constexpr std::size_t k_max_format_output = 4 << 20;

/// How many bytes of templates one render may read. A render reads a
/// template once for every token that uses it, so a configuration that
/// repeats a huge template in many tokens would otherwise multiply its size
/// into minutes of work.
inline constexpr std::size_t k_template_work_allowance = 16 << 20;

/// Charges reading `bytes` of templates to the allowance above; false when it
/// is used up, after a warning (once per render). A template not read for
/// lack of allowance renders nothing.
bool spend_template_work(std::size_t bytes);

/// Gives the next render the whole allowance again, and its own warnings.
void reset_template_work();

/// Renders a module format template. `$value` and `$symbol` are replaced by
/// their texts (nothing when absent; every other variable is nothing);
/// `( … )` groups are dropped when the value is absent and their raw text
/// mentions "$value"; `[text](style)` groups style their rendered text, with
/// the style part "$style" standing for `style`. Brackets without a match are
/// literal characters. Never fails: a result longer than
/// `k_max_format_output`, or a template beyond the work allowance, is empty,
/// after a warning (once per render).
std::string render_format(std::string_view format, std::optional<std::string_view> value,
                          std::optional<std::string_view> symbol, std::optional<std::string_view> style);

/// Styles a numeric sub-field: keys unset in `sub` fall back to `parent`;
/// the critical, warning or normal style is picked by comparing `number`
/// with the thresholds (inclusive; at or below them when `sub` inverts);
/// then the resolved `format` lays the value out, or the value is styled
/// bare. Nothing, with a warning, when the format renders empty.
std::optional<std::string> render_styled_value(std::string_view value, double number, const SubfieldConfig* sub,
                                               const ContextWindowConfig* parent);

}  // namespace vexel
