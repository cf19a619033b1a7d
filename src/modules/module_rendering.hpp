#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "log.hpp"

/// The rendering procedures the native modules share.
namespace vexel {

/// The diagnostic a module emits when its value is absent.
struct AbsentValue {
  log::Level level;
  std::string_view target;
  std::string_view message;

  void emit() const { log::emit(level, target, message); }
};

/// What plain rendering reads from a module's table; default when the table is absent.
struct PlainTable {
  bool disabled = false;
  std::optional<std::string_view> symbol;
  std::optional<std::string_view> format;
};

/// The plain keys of any module table that has `disabled`, `symbol` and `format`.
template <class Table>
PlainTable plain_table(const std::optional<Table>& table) {
  if (!table) return {};
  return {table->is_disabled(), table->symbol, table->format};
}

/// The table's `style`; nothing when the table is absent.
template <class Table>
std::optional<std::string_view> table_style(const std::optional<Table>& table) {
  if (!table || !table->style) return std::nullopt;
  return *table->style;
}

/// Plain module rendering: nothing when disabled; the diagnostic and nothing
/// when `value` is absent; else `format` rendered with the value, the symbol
/// and `style` (nothing when empty), or without a format the symbol followed
/// by the value, styled.
std::optional<std::string> render_plain_module(const PlainTable& table, std::optional<std::string_view> value,
                                               const AbsentValue& absent, std::optional<std::string_view> style);

/// A numeric sub-field's value: its text, and the number its thresholds compare.
struct SubfieldValue {
  std::string text;
  double number = 0.0;
};

/// Sub-field rendering: nothing when `disabled`; the diagnostic and nothing
/// when `value` is absent; else the value styled by its thresholds, with
/// `parent` supplying the keys `sub` leaves unset.
std::optional<std::string> render_subfield(bool disabled, const std::optional<SubfieldValue>& value,
                                           const AbsentValue& absent, const SubfieldConfig* sub,
                                           const ContextWindowConfig* parent);

/// One `{name}` of a text template and the text that stands for it.
struct Placeholder {
  std::string_view name;  ///< without the braces
  std::string_view value;
};

/// The text of an optional value, empty when absent (a view: no copy to outlive).
inline std::string_view text_or_empty(const std::optional<std::string>& value) {
  return value ? std::string_view(*value) : std::string_view();
}

/// `text` with each `{name}` of `placeholders` replaced by its value, in one
/// pass: a value is never searched for placeholders itself. Other braces stay.
/// Empty, after a warning, when the result would pass `k_max_format_output`.
std::string fill_placeholders(std::string_view text, std::span<const Placeholder> placeholders);

/// How a template module lays out its text.
struct TemplateText {
  std::optional<std::string_view> format = {};  ///< the table's template, if set
  std::string_view default_format;
  std::optional<std::string_view> symbol = {};
  std::optional<std::string_view> style = {};
};

/// The template, symbol and style of `table`, with `default_format` when it sets no `format`.
template <class Table>
TemplateText template_text(const std::optional<Table>& table, std::string_view default_format) {
  TemplateText text{.default_format = default_format};
  if (table) {
    if (table->format) text.format = *table->format;
    if (table->symbol) text.symbol = *table->symbol;
    if (table->style) text.style = *table->style;
  }
  return text;
}

/// Template rendering, once the module has its values: the template with its
/// placeholders filled and trimmed of white space; nothing when that is empty;
/// else the symbol followed by it, styled.
std::optional<std::string> render_template(const TemplateText& text, std::span<const Placeholder> placeholders);

/// Flag rendering: nothing when disabled; the diagnostic and nothing when `on`
/// is absent; nothing when it is false; else the symbol followed by the
/// table's `format` (`default_text` when unset), styled, nothing when empty.
std::optional<std::string> render_flag(const std::optional<FlagModuleConfig>& table, std::optional<bool> on,
                                       std::string_view default_text, const AbsentValue& absent);

}  // namespace vexel
