/*
 * Implements the steps that native modules share: plain value modules, threshold-styled
 * sub-fields, brace templates and on/off flags. Each path checks `disabled` first, then emits the
 * AbsentValue diagnostic for a missing value, and only then builds text. An empty result from a
 * format, template or flag renders as nothing rather than as an empty string.
 */
#include "modules/module_rendering.hpp"

#include <algorithm>

#include "render/ansi.hpp"
#include "render/format.hpp"
#include "text/unicode.hpp"

namespace vexel {

std::optional<std::string> render_plain_module(const PlainTable& table, std::optional<std::string_view> value,
                                               const AbsentValue& absent, std::optional<std::string_view> style) {
  // Disabled is tested before the value, so a disabled module logs no absence diagnostic.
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

std::string fill_placeholders(std::string_view text, std::span<const Placeholder> placeholders) {
  auto too_long = [] {
    log::warn("vexel::format", "vexel: a module's text is longer than the limit; rendering nothing");
    return std::string();
  };
  std::string out;
  std::size_t pos = 0;
  // Each "{" starts a candidate placeholder. If no closing brace follows, or another "{" comes
  // first, the "{" is copied literally and scanning resumes just after it. For example, "{{x}"
  // emits "{" and then substitutes x.
  while (pos < text.size()) {
    std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    pos = open + 1;
    std::size_t close = text.find_first_of("{}", pos);
    if (close == std::string_view::npos || text[close] == '{') {
      out += '{';
      continue;
    }
    std::string_view name = text.substr(pos, close - pos);
    const Placeholder* found = nullptr;
    // There is no break, so when names are duplicated the last matching placeholder wins.
    for (const Placeholder& placeholder : placeholders)
      if (placeholder.name == name) found = &placeholder;
    if (found) {
      out.append(found->value);
      pos = close + 1;
    } else {
      // An unknown name keeps its "{". The rest, such as "nope}" in "{nope}", is copied as literal
      // text on the next pass.
      out += '{';
    }
    // A template that repeats a long value could otherwise grow without bound.
    if (out.size() > k_max_format_output) return too_long();
  }
  out.append(text.substr(std::min(pos, text.size())));
  // This check runs again after the tail is appended, since the tail alone can push the output
  // past the limit.
  if (out.size() > k_max_format_output) return too_long();
  return out;
}

std::optional<std::string> render_template(const TemplateText& text, std::span<const Placeholder> placeholders) {
  std::string filled = fill_placeholders(text.format.value_or(text.default_format), placeholders);
  // Text that is whitespace only after filling, such as "{state} {remaining}" with both values
  // empty, renders nothing. The symbol is prepended only after trimming, so it cannot keep such
  // text alive.
  std::string_view trimmed = trim_unicode_whitespace(filled);
  if (trimmed.empty()) return std::nullopt;
  return apply_style(std::string(text.symbol.value_or("")) + std::string(trimmed), text.style);
}

std::optional<std::string> render_flag(const std::optional<FlagModuleConfig>& table, std::optional<bool> on,
                                       std::string_view default_text, const AbsentValue& absent) {
  if (table && table->is_disabled()) return std::nullopt;
  if (!on) {
    absent.emit();
    return std::nullopt;
  }
  // A flag that is present but off renders nothing without logging, unlike an absent flag.
  if (!*on) return std::nullopt;
  std::string text = table && table->symbol ? *table->symbol : "";
  // The symbol is followed by the format, or by the default text when there is no format. For
  // example, symbol ">" with no format gives ">fast".
  text += table && table->format ? std::string_view(*table->format) : default_text;
  if (text.empty()) return std::nullopt;
  return apply_style(text, table_style(table));
}

}  // namespace vexel
