/*
 * Reference scanners the format fuzz target compares the linear ones against. tokenize_line splits
 * a line into text, styled groups and `$` names, searching for each group's end afresh.
 * render_format first pairs every bracket with match_brackets and counts `$value` mentions by
 * prefix. It then walks the format with a stack of OpenGroup entries, so nested groups are
 * finished and styled innermost first. replace_all fills placeholders one pass at a time.
 */
#include "reference.hpp"

#include <algorithm>

#include "render/ansi.hpp"
#include "text/unicode.hpp"

namespace vexel::fuzz::reference {
namespace {

// Marks "no partner" in match_brackets' table and "no closer in range" in partner_within.
constexpr std::size_t k_none = std::string_view::npos;

// Counts the bytes of a name after `$`, one code point at a time: it stops at `$`, `[`, Unicode
// whitespace or the end. For "$dir x" from the `d`, it returns 3.
std::size_t name_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && text[end] != '$' && text[end] != '[') {
    std::size_t next = end;
    if (is_unicode_whitespace(next_code_point(text, next))) break;
    end = next;
  }
  return end - pos;
}

// `fill` becomes an empty text token. A name with the `vexel.` prefix is native, and every other
// name is a passthrough.
LineToken name_token(std::string name) {
  using Kind = LineToken::Kind;
  if (name == "starship_prompt") return {Kind::starship_prompt, {}, {}};
  if (name == "fill") return {Kind::text, {}, {}};
  if (name.starts_with("vexel.")) return {Kind::native, std::move(name), {}};
  return {Kind::passthrough, std::move(name), {}};
}

// One pass with a stack per bracket kind: each closer pairs with the latest open bracket of its
// own kind, and only the opener's slot records the pair. The kinds may interleave: for "(a[b)]",
// partner[0] is 4 and partner[2] is 5. Unmatched brackets keep k_none.
std::vector<std::size_t> match_brackets(std::string_view format) {
  std::vector<std::size_t> partner(format.size(), k_none);
  std::vector<std::size_t> rounds, squares;
  for (std::size_t i = 0; i < format.size(); ++i) {
    auto close = [&](std::vector<std::size_t>& open) {
      if (open.empty()) return;
      partner[open.back()] = i;
      open.pop_back();
    };
    if (format[i] == '(') rounds.push_back(i);
    if (format[i] == '[') squares.push_back(i);
    if (format[i] == ')') close(rounds);
    if (format[i] == ']') close(squares);
  }
  return partner;
}

// Underscores and Unicode letters or digits only: "value!" gives 5.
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

// `end` is the group's closing `)` or `]`, `resume` is where scanning goes on after it, and
// `output_start` is the length of `out` when the group opened.
struct OpenGroup {
  std::size_t end;
  std::size_t resume;
  std::size_t output_start;
  bool styled;
  std::optional<std::string_view> style;
};

}  // namespace

// Each `[` needs "](" and then `)` after it, or the `[` becomes a one-character text token.
// "[a](b)c" gives a styled group with text "a" and style "b", then the text "c".
std::vector<LineToken> tokenize_line(std::string_view line) {
  using Kind = LineToken::Kind;
  std::vector<LineToken> tokens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '[') {
      std::size_t close = line.find("](", pos + 1);
      std::size_t end = close == k_none ? close : line.find(')', close + 2);
      if (end == k_none) {
        tokens.push_back({Kind::text, "[", {}});
        ++pos;
        continue;
      }
      tokens.push_back({Kind::styled_group, std::string(line.substr(pos + 1, close - pos - 1)),
                        std::string(line.substr(close + 2, end - close - 2))});
      pos = end + 1;
      continue;
    }
    if (line[pos] != '$') {
      std::size_t next = line.find_first_of("$[", pos);
      if (next == k_none) next = line.size();
      tokens.push_back({Kind::text, std::string(line.substr(pos, next - pos)), {}});
      pos = next;
      continue;
    }
    std::size_t length = name_length(line, pos + 1);
    // A `$` with no name is dropped, not kept as text.
    if (length == 0) {
      ++pos;
      continue;
    }
    tokens.push_back(name_token(std::string(line.substr(pos + 1, length))));
    pos += 1 + length;
  }
  return tokens;
}

std::string render_format(std::string_view format, std::optional<std::string_view> value,
                          std::optional<std::string_view> symbol, std::optional<std::string_view> style) {
  std::string out;
  std::vector<std::size_t> partner = match_brackets(format);
  // mentions_before[k] counts the "$value" occurrences starting before k, so a difference of two
  // entries counts those inside a span.
  std::vector<std::size_t> mentions_before(format.size() + 1, 0);
  for (std::size_t i = 0; i < format.size(); ++i)
    mentions_before[i + 1] = mentions_before[i] + (format.substr(i, 6) == "$value" ? 1 : 0);
  std::vector<OpenGroup> open;
  std::size_t pos = 0;
  for (;;) {
    // Scanning stops at the innermost open group's closer, or at the end of the format.
    std::size_t end = open.empty() ? format.size() : open.back().end;
    if (pos >= end) {
      if (open.empty()) break;
      OpenGroup group = open.back();
      open.pop_back();
      // A styled group's text is rendered first and then cut back out of `out` and styled whole.
      // Nested styles therefore wrap the inner group's already styled text.
      if (group.styled) {
        std::string inner = out.substr(group.output_start);
        out.resize(group.output_start);
        out += apply_style(inner, group.style);
      }
      pos = group.resume;
      continue;
    }
    // A closer beyond the enclosing group's end does not count, so a bracket whose partner lies
    // outside the group prints as itself.
    auto partner_within = [&](std::size_t open_at) {
      std::size_t close = partner[open_at];
      return close < end ? close : k_none;
    };
    switch (format[pos]) {
      case '$': {
        std::size_t length = variable_length(format.substr(pos + 1, end - pos - 1));
        std::string_view name = format.substr(pos + 1, length);
        // Only `value` and `symbol` are filled in. Any other name, or a bare `$`, prints nothing.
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
          // Without a value, a round group whose inside mentions `$value` is skipped whole. For
          // "(x $value)", the mention at 3 gives mentions_before[9] = 1 > mentions_before[1] = 0.
          pos = close + 1;
        } else {
          open.push_back({close, close + 1, out.size(), false, std::nullopt});
          ++pos;
        }
        break;
      }
      case '[': {
        std::size_t text_close = partner_within(pos);
        std::size_t style_close = k_none;
        // A styled group needs `(` right after its `]`, with both pairs closing inside the current
        // group.
        if (text_close != k_none && text_close + 1 < end && format[text_close + 1] == '(')
          style_close = partner_within(text_close + 1);
        if (style_close == k_none) {
          out += '[';
          ++pos;
          break;
        }
        std::string_view style_part = format.substr(text_close + 2, style_close - text_close - 2);
        // Exactly "$style" takes the caller's style, which may be absent. Any other text is itself
        // the style.
        std::optional<std::string_view> group_style = style_part == "$style" ? style : style_part;
        open.push_back({text_close, style_close + 1, out.size(), true, group_style});
        ++pos;
        break;
      }
      default: {
        // Unmatched `)` and `]` are not in the set, so they are copied here as plain text.
        std::size_t next = std::min(format.find_first_of("$([", pos), end);
        out += format.substr(pos, next - pos);
        pos = next;
      }
    }
  }
  return out;
}

// The search resumes after the inserted value, so a value containing the placeholder is not
// replaced again. "{pct}" with "{pct}%" gives "{pct}%".
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace vexel::fuzz::reference
