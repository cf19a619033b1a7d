#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "log.hpp"

/// The two rendering procedures the native modules share.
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

}  // namespace vexel
