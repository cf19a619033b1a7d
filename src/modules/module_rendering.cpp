#include "modules/module_rendering.hpp"

#include "render/ansi.hpp"
#include "render/format.hpp"

namespace vexel {

std::optional<std::string> render_plain_module(const PlainTable& table, std::optional<std::string_view> value,
                                               const AbsentValue& absent, std::optional<std::string_view> style) {
  if (table.disabled) return std::nullopt;
  if (!value) {
    absent.emit();
    return std::nullopt;
  }
  if (table.format) {
    std::string text = render_format(*table.format, value, table.symbol, style);
    if (text.empty()) return std::nullopt;
    return text;
  }
  std::string text(table.symbol.value_or(""));
  text += *value;
  return apply_style(text, style);
}

std::optional<std::string> render_subfield(bool disabled, const std::optional<SubfieldValue>& value,
                                           const AbsentValue& absent, const SubfieldConfig* sub,
                                           const ContextWindowConfig* parent) {
  if (disabled) return std::nullopt;
  if (!value) {
    absent.emit();
    return std::nullopt;
  }
  return render_styled_value(value->text, value->number, sub, parent);
}

}  // namespace vexel
