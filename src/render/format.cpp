#include "render/format.hpp"

#include <algorithm>
#include <vector>

#include "log.hpp"
#include "render/ansi.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::size_t k_none = std::string_view::npos;

// The closing partner of every "(" and "[" (k_none without one), matched
// over the whole template. Inside a group a bracket's partner is the same one
// when it lies within the group, and there is none otherwise, so one pass
// serves every nesting level and rendering stays linear in the template.
std::vector<std::size_t> match_brackets(std::string_view format) {
  std::vector<std::size_t> partner(format.size(), k_none);
  std::vector<std::size_t> rounds, squares;
  for (std::size_t i = 0; i < format.size(); ++i) {
    auto close = [&](std::vector<std::size_t>& open) {
      if (open.empty()) return;
      partner[open.back()] = i;
      open.pop_back();
    };
    switch (format[i]) {
      case '(':
        rounds.push_back(i);
        break;
      case '[':
        squares.push_back(i);
        break;
      case ')':
        close(rounds);
        break;
      case ']':
        close(squares);
        break;
      default:
        break;
    }
  }
  return partner;
}

// Element i counts the "$value" texts that start before position i.
std::vector<std::size_t> count_value_mentions(std::string_view format) {
  std::vector<std::size_t> before(format.size() + 1, 0);
  for (std::size_t i = 0; i < format.size(); ++i) {
    before[i + 1] = before[i] + (format.substr(i, 6) == "$value" ? 1 : 0);
  }
  return before;
}

// Byte length of the variable name at the start of `text`: Unicode letters, digits and "_".
std::size_t variable_length(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end;
    char32_t cp = next_code_point(text, next);
    if (cp != U'_' && !is_unicode_alphanumeric(cp)) break;
    end = next;
  }
  return end;
}

// A group whose inner text is being rendered: the text ends at `end`, the
// template goes on at `resume`, and a style group that opened a style
// sequence closes it with a reset.
struct OpenGroup {
  std::size_t end;
  std::size_t resume;
  bool reset;
};

// The keys a styled value reads, each from the sub-field table when set there, else from the parent.
struct StyleKeys {
  std::optional<std::string_view> style, symbol, format, warn_style, critical_style;
  std::optional<double> warn_threshold, critical_threshold;
};

// Whether a table's threshold keys are read along with its style keys.
enum class Thresholds { skip, read };

void fill_unset(StyleKeys& keys, const auto& table, Thresholds thresholds) {
  auto fill = [](auto& slot, const auto& key) {
    if (!slot && key) slot = *key;
  };
  fill(keys.style, table.style);
  fill(keys.symbol, table.symbol);
  fill(keys.format, table.format);
  if (thresholds == Thresholds::skip) return;
  fill(keys.warn_threshold, table.warn_threshold);
  fill(keys.warn_style, table.warn_style);
  fill(keys.critical_threshold, table.critical_threshold);
  fill(keys.critical_style, table.critical_style);
}

// What this render has read of its templates, and the warnings it has given.
std::size_t g_template_work = 0;
bool g_work_warned = false;
bool g_output_warned = false;

// The rendered format, or nothing when it would outgrow its bound.
std::optional<std::string> render_bounded(std::string_view format, std::optional<std::string_view> value,
                                          std::optional<std::string_view> symbol,
                                          std::optional<std::string_view> style) {
  if (!spend_template_work(format.size())) return std::nullopt;
  std::string out;
  std::vector<std::size_t> partner = match_brackets(format);
  std::vector<std::size_t> mentions_before;
  if (!value) mentions_before = count_value_mentions(format);
  // Groups are rendered in place with a stack of open groups rather than by
  // recursion, so no nesting depth in a configuration can exhaust the stack.
  std::vector<OpenGroup> open;
  // Styling a group's text is the style's sequence before it and a reset
  // after it, so both are written where they fall rather than the group's
  // text being copied when it closes: nested groups cost their depth in
  // copies otherwise. The "$style" sequence is worked out once.
  std::optional<std::string> own_style_sequence;
  std::size_t pos = 0;
  for (;;) {
    if (out.size() > k_max_format_output) {
      if (!g_output_warned) {
        g_output_warned = true;
        log::warn("vexel::format", "vexel: a module format renders more than " + std::to_string(k_max_format_output) +
                                       " bytes; rendering nothing");
      }
      return std::nullopt;
    }
    std::size_t end = open.empty() ? format.size() : open.back().end;
    if (pos >= end) {
      if (open.empty()) break;
      OpenGroup group = open.back();
      open.pop_back();
      if (group.reset) out += k_style_reset;
      pos = group.resume;
      continue;
    }
    // A group is read as a template of its own: brackets match only inside it.
    auto partner_within = [&](std::size_t open_at) {
      std::size_t close = partner[open_at];
      return close < end ? close : k_none;
    };
    switch (format[pos]) {
      case '$': {
        std::size_t length = variable_length(format.substr(pos + 1, end - pos - 1));
        std::string_view name = format.substr(pos + 1, length);
        if (name == "value" && value) out += *value;
        if (name == "symbol" && symbol) out += *symbol;
        pos += 1 + length;
        break;
      }
      case '(': {
        std::size_t close = partner_within(pos);
        if (close == k_none) {
          out += '(';
          ++pos;
        } else if (!value && mentions_before[close] > mentions_before[pos + 1]) {
          pos = close + 1;  // the group needs the absent value
        } else {
          open.push_back({.end = close, .resume = close + 1, .reset = false});
          ++pos;
        }
        break;
      }
      case '[': {
        std::size_t text_close = partner_within(pos);
        std::size_t style_close = k_none;
        if (text_close != k_none && text_close + 1 < end && format[text_close + 1] == '(') {
          style_close = partner_within(text_close + 1);
        }
        if (style_close == k_none) {
          out += '[';
          ++pos;
          break;
        }
        std::string_view style_part = format.substr(text_close + 2, style_close - text_close - 2);
        std::string sequence;
        if (style_part == "$style") {
          if (!own_style_sequence) own_style_sequence = style_sequence(style);
          sequence = *own_style_sequence;
        } else {
          sequence = style_sequence(style_part);
        }
        out += sequence;
        open.push_back({.end = text_close, .resume = style_close + 1, .reset = !sequence.empty()});
        ++pos;
        break;
      }
      default: {
        std::size_t next = std::min(format.find_first_of("$([", pos), end);
        out += format.substr(pos, next - pos);
        pos = next;
      }
    }
  }
  return out;
}

}  // namespace

bool spend_template_work(std::size_t bytes) {
  if (bytes <= k_template_work_allowance - g_template_work) {
    g_template_work += bytes;
    return true;
  }
  g_template_work = k_template_work_allowance;
  if (!g_work_warned) {
    g_work_warned = true;
    log::warn("vexel::format", "vexel: the configuration's templates take more than " +
                                   std::to_string(k_template_work_allowance) +
                                   " bytes of work to render; rendering nothing more of them");
  }
  return false;
}

void reset_template_work() {
  g_template_work = 0;
  g_work_warned = g_output_warned = false;
}

std::string render_format(std::string_view format, std::optional<std::string_view> value,
                          std::optional<std::string_view> symbol, std::optional<std::string_view> style) {
  return render_bounded(format, value, symbol, style).value_or("");
}

std::optional<std::string> render_styled_value(std::string_view value, double number, const SubfieldConfig* sub,
                                               const ContextWindowConfig* parent) {
  // An inverted sub-field's thresholds are its own: a parent's levels count upwards.
  bool inverted = sub && sub->invert_threshold.value_or(false);
  StyleKeys keys;
  if (sub) fill_unset(keys, *sub, Thresholds::read);
  if (parent) fill_unset(keys, *parent, inverted ? Thresholds::skip : Thresholds::read);

  auto reached = [&](std::optional<double> threshold) {
    return threshold && (inverted ? number <= *threshold : number >= *threshold);
  };
  std::optional<std::string_view> style = keys.style;
  if (keys.critical_style && reached(keys.critical_threshold)) {
    style = keys.critical_style;
  } else if (keys.warn_style && reached(keys.warn_threshold)) {
    style = keys.warn_style;
  }

  if (!keys.format) return apply_style(value, style);
  std::optional<std::string> rendered = render_bounded(*keys.format, value, keys.symbol, style);
  if (!rendered) return std::nullopt;  // already reported
  std::string text = std::move(*rendered);
  if (text.empty()) {
    log::warn("vexel::format",
              "render_styled_value: format path returned None (empty conditional group — $value absent from context)");
    return std::nullopt;
  }
  return text;
}

}  // namespace vexel
