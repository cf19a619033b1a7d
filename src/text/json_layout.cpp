/*
 * Scans JSON text byte by byte without building a value. string_end and value_end find where a
 * string or a value stops by skipping escapes and counting bracket depth. The public functions use
 * them to find object members, measure nesting and re-indent a document. value_end only counts
 * brackets and skips strings, so it does not check what lies between them. json_object_layout
 * checks member syntax and gives nothing at the first unexpected byte.
 */
#include "text/json_layout.hpp"

#include <nlohmann/json.hpp>

namespace vexel {
namespace {

constexpr std::size_t k_none = std::string_view::npos;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool ends_scalar(char c) { return is_json_space(c) || c == ',' || c == ':' || c == '}' || c == ']'; }

// One past the closing quote of the string that opens at `at`, or k_none.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    // A backslash skips the byte after it, so an escaped quote does not end the string.
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return k_none;
}

// One past the end of the value that starts at `at`, or k_none.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return k_none;
  if (text[at] == '"') return string_end(text, at);
  if (text[at] != '{' && text[at] != '[') {
    std::size_t end = at;
    while (end < text.size() && !ends_scalar(text[end])) ++end;
    // A scalar runs up to the next space, comma, colon or closing bracket, and an empty run such
    // as a stray '}' is not a value.
    return end == at ? k_none : end;
  }
  std::size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = string_end(text, at);
      if (at == k_none) return k_none;
      // The loop continues without ++at because string_end already moved past the closing quote,
      // so brackets inside strings are never counted.
      continue;
    }
    ++at;
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      // Both bracket kinds share one counter, and the value ends when the counter returns to zero.
      // For example, "[{}]" gives 4, one past its last byte.
      if (--depth == 0) return at;
    }
  }
  return k_none;
}

std::optional<std::string> decoded_key(std::string_view quoted) {
  // A key without escapes is the text between its quotes. Otherwise the library decodes the key,
  // and a bad escape gives nothing.
  if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
  try {
    return nlohmann::json::parse(quoted).get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::size_t skip_json_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_json_space(text[at])) ++at;
  return at;
}

std::optional<JsonObjectLayout> json_object_layout(std::string_view text, std::size_t open) {
  if (open >= text.size() || text[open] != '{') return std::nullopt;
  JsonObjectLayout layout{open, open, {}};
  std::size_t lead = open + 1;
  std::size_t at = skip_json_space(text, lead);
  if (at < text.size() && text[at] == '}') {
    layout.close = at;
    return layout;
  }
  while (at < text.size() && text[at] == '"') {
    JsonMember member{};
    // lead is the byte just after '{' or the previous ',', so a member's text together with its
    // leading space is [lead, value_end).
    member.lead = lead;
    member.key_begin = at;
    member.key_end = string_end(text, at);
    if (member.key_end == k_none) return std::nullopt;
    auto key = decoded_key(text.substr(at, member.key_end - at));
    if (!key) return std::nullopt;
    member.key = std::move(*key);
    at = skip_json_space(text, member.key_end);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    member.value_begin = skip_json_space(text, at + 1);
    member.value_end = value_end(text, member.value_begin);
    if (member.value_end == k_none) return std::nullopt;
    layout.members.push_back(std::move(member));
    at = skip_json_space(text, layout.members.back().value_end);
    if (at < text.size() && text[at] == '}') {
      layout.close = at;
      return layout;
    }
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    lead = at + 1;
    at = skip_json_space(text, lead);
  }
  // This is reached when something other than a quoted key follows '{' or ',', such as a trailing
  // comma or the end of the text.
  return std::nullopt;
}

bool json_nested_deeper_than(std::string_view text, std::size_t levels) {
  std::size_t depth = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      at = string_end(text, at);
      if (at == k_none) return false;
      // Steps back one because the loop's ++at then lands on the byte just after the string.
      --at;
    } else if (c == '{' || c == '[') {
      if (++depth > levels) return true;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::optional<std::string> pretty_json(std::string_view text, std::size_t max_bytes) {
  std::string out;
  std::size_t depth = 0;
  auto new_line = [&] {
    out += '\n';
    out.append(2 * depth, ' ');
  };
  for (std::size_t at = skip_json_space(text, 0); at < text.size(); at = skip_json_space(text, at)) {
    const char c = text[at];
    if (c == '{' || c == '[') {
      const std::size_t next = skip_json_space(text, at + 1);
      out += c;
      // An empty object or array, even with space inside, stays on one line as {} or [].
      if (next < text.size() && text[next] == (c == '{' ? '}' : ']')) {
        out += text[next];
        at = next + 1;
      } else {
        ++depth;
        new_line();
        at = next;
      }
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
      new_line();
      out += c;
      ++at;
    } else if (c == ',') {
      out += ',';
      new_line();
      ++at;
    } else if (c == ':') {
      out += ": ";
      ++at;
    } else {
      std::size_t end = value_end(text, at);
      if (end == k_none) end = text.size();
      out.append(text.substr(at, end - at));
      at = end;
    }
    // The size is checked after each token, so an oversized result stops the pass early.
    if (out.size() > max_bytes) return std::nullopt;
  }
  return out;
}

}  // namespace vexel
