#include "config/toml_document.hpp"

#include <cstdio>
#include <vector>

#include "text/unicode.hpp"

// Debian 12's toml++ 3.3.0 builds documents recursively with no limit on how
// deep dotted keys and table headers go (100,000 parts overflow the stack),
// and its white-space test reaches an unreachable branch for characters
// U+00A1-U+0499, U+2C5E-U+3057 and U+FB26-U+FEFE (upstream issues #190 and
// #295). The scan below finds both in one pass, so the library only ever sees
// documents it can read.
namespace vexel {
namespace {

// The characters for which toml++ 3.3.0's is_non_ascii_horizontal_whitespace
// falls through to its unreachable branch.
bool breaks_whitespace_test(char32_t cp) {
  if (cp == 0x3000) return false;  // IDEOGRAPHIC SPACE is answered before the branch
  return (cp >= 0xA1 && cp <= 0x499) || (cp >= 0x2C5E && cp <= 0x3057) || (cp >= 0xFB26 && cp <= 0xFEFE);
}

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_blank_or_break(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string code_point_name(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// A hand-written lexer, not a second TOML parser: it knows strings, comments,
// keys and brackets well enough to follow every valid document, and on
// anything else just moves on, since the library stops at the first error.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  std::optional<std::size_t> run() {
    if (m_text.starts_with("\xEF\xBB\xBF")) m_pos = 3;  // a byte order mark is skipped, as the library does
    while (m_pos < m_text.size() && !m_error_at) step();
    return m_error_at;
  }

  const std::string& description() const { return m_description; }

 private:
  enum class Expect { line_start, key, key_end, value, after_value, line_end };
  enum class ContainerKind { array, inline_table };
  // An open array (its elements' depth) or inline table (its own depth).
  struct Container {
    ContainerKind kind;
    int depth;
  };

  void step() {
    char c = m_text[m_pos];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++m_pos;
    } else if (c == '\n') {
      ++m_pos;
      if (m_open.empty()) m_expect = Expect::line_start;
    } else if (c == '#') {
      while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      std::size_t at = m_pos;
      fail(at,
           "unexpected character " + code_point_name(next_code_point(m_text, m_pos)) + " outside a string or comment");
    } else {
      token(c);
    }
  }

  void token(char c) {
    switch (m_expect) {
      case Expect::line_start:
        m_parts = 0;
        m_header = false;
        if (c == '[') {
          m_header = true;
          m_array_header = m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '[';
          m_pos += m_array_header ? 2 : 1;
        }
        m_expect = Expect::key;
        return;
      case Expect::key: {
        std::size_t start = m_pos;
        if (c == '"' || c == '\'') {
          skip_string();
        } else if (is_bare_key_char(c)) {
          while (m_pos < m_text.size() && is_bare_key_char(m_text[m_pos])) ++m_pos;
        } else if (c == '}' && !m_open.empty() && m_open.back().kind == ContainerKind::inline_table) {
          close();  // an empty inline table
          return;
        } else {
          break;
        }
        key_part(start);
        return;
      }
      case Expect::key_end:
        if (c == '.') {
          ++m_pos;
          m_expect = Expect::key;
          return;
        }
        if (c == '=' && !m_header) {
          ++m_pos;
          m_value_depth = key_base() + m_parts;
          m_expect = Expect::value;
          return;
        }
        if (c == ']' && m_header) {
          m_pos += m_array_header && m_text.substr(m_pos, 2) == "]]" ? 2 : 1;
          m_table_depth = 2 * m_parts;
          m_header = false;
          m_expect = Expect::line_end;
          return;
        }
        break;
      case Expect::value:
        if (c == '"' || c == '\'') {
          skip_string();
          m_expect = Expect::after_value;
        } else if (c == '[') {
          open({ContainerKind::array, m_value_depth + 1});
          m_value_depth = m_value_depth + 1;
        } else if (c == '{') {
          open({ContainerKind::inline_table, m_value_depth});
          m_parts = 0;
          m_expect = Expect::key;
        } else if (c == ']' || c == '}') {
          close();  // an empty array, or a comma before the end
        } else {
          skip_scalar();
          m_expect = Expect::after_value;
        }
        return;
      case Expect::after_value:
        if (c == ',' && !m_open.empty()) {
          ++m_pos;
          if (m_open.back().kind == ContainerKind::inline_table) {
            m_parts = 0;
            m_expect = Expect::key;
          } else {
            m_value_depth = m_open.back().depth;
            m_expect = Expect::value;
          }
          return;
        }
        if ((c == ']' || c == '}') && !m_open.empty()) {
          close();
          return;
        }
        break;
      case Expect::line_end:
        break;
    }
    // Not TOML: the library stops here, so nothing after it is built, but it
    // may first read on to the end of what it takes for a value, quotes and
    // all, testing every character; so does this scan.
    std::size_t from = m_pos;
    skip_scalar();
    if (m_pos == from) ++m_pos;
  }

  // The depth below which the keys of the current table start.
  int key_base() const { return m_open.empty() ? m_table_depth : m_open.back().depth; }

  void key_part(std::size_t start) {
    ++m_parts;
    int depth = m_header ? 2 * m_parts : key_base() + m_parts;
    if (depth > k_max_toml_depth) too_deep(start);
    m_expect = Expect::key_end;
  }

  void open(Container container) {
    if (container.depth > k_max_toml_depth) too_deep(m_pos);
    m_open.push_back(container);
    ++m_pos;
  }

  void close() {
    ++m_pos;
    if (!m_open.empty()) m_open.pop_back();
    m_expect = Expect::after_value;
  }

  void too_deep(std::size_t at) {
    fail(at, "keys, tables and arrays nested deeper than " + std::to_string(k_max_toml_depth) + " levels");
  }

  // A number, boolean, date or time, or anything else where a value should
  // be: the library reads it up to the next character that ends a value
  // (white space, ",", "]", "}" or "#"), testing each one, so non-ASCII text
  // is left for the caller to report.
  void skip_scalar() {
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos];
      if ((c >= '\t' && c <= '\r') || c == ' ' || c == ',' || c == ']' || c == '}' || c == '#' ||
          static_cast<unsigned char>(c) >= 0x80)
        return;
      ++m_pos;
    }
  }

  void skip_string() {
    char quote = m_text[m_pos];
    std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
    if (m_text.substr(m_pos, 3) == triple) {
      m_pos += 3;
      if (quote == '"') {
        skip_multi_line_basic();
      } else {
        std::size_t end = m_text.find(triple, m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 3;
      }
      // Up to two more quotes still belong to the text.
      for (int extra = 0; extra < 2 && m_pos < m_text.size() && m_text[m_pos] == quote; ++extra) ++m_pos;
      return;
    }
    // A single-line string ends at its quote, or (unterminated) at the line's end.
    ++m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
      char c = m_text[m_pos++];
      if (c == quote) return;
      if (c == '\\' && quote == '"' && m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
    }
  }

  // After a backslash the library tests the next character for white space,
  // and after a line-ending backslash every character until the first one
  // that is not: those tests are where the unreachable branch lies.
  void skip_multi_line_basic() {
    bool continued = false;  // after a line-ending backslash, before the next text
    while (m_pos < m_text.size()) {
      std::size_t at = m_pos;
      char c = m_text[m_pos];
      if (c == '"' && m_text.substr(m_pos, 3) == "\"\"\"") {
        m_pos += 3;
        return;
      }
      char32_t cp = next_code_point(m_text, m_pos);
      if (c == '\\') {
        if (m_pos >= m_text.size()) return;
        std::size_t escaped_at = m_pos;
        char32_t escaped = next_code_point(m_text, m_pos);
        if (breaks_whitespace_test(escaped))
          return fail(escaped_at,
                      "unknown escape sequence \\" + std::string(m_text.substr(escaped_at, m_pos - escaped_at)));
        continued = escaped < 0x80 && is_blank_or_break(static_cast<char>(escaped));
      } else if (cp >= 0x80 || !is_blank_or_break(c)) {
        if (continued && breaks_whitespace_test(cp))
          return fail(at, "the TOML reader cannot take character " + code_point_name(cp) +
                              " first after a line-ending backslash");
        continued = false;
      }
    }
  }

  void fail(std::size_t at, std::string description) {
    m_error_at = at;
    m_description = std::move(description);
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  Expect m_expect = Expect::line_start;
  bool m_header = false;
  bool m_array_header = false;
  int m_parts = 0;        ///< parts of the key being read
  int m_table_depth = 0;  ///< depth of the table the last header opened
  int m_value_depth = 0;  ///< depth of the value about to be read
  std::vector<Container> m_open;
  std::optional<std::size_t> m_error_at;
  std::string m_description;
};

// Line and column (in characters) of the byte at `at`.
TomlError located(std::string description, std::string_view text, std::size_t at) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') ++line, line_start = i + 1;
  }
  std::size_t column = 1 + count_code_points(text.substr(line_start, at - line_start));
  return {std::move(description), static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(column)};
}

}  // namespace

std::string TomlError::display() const {
  return description + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::optional<TomlError> toml_hazard(std::string_view text) {
  std::size_t valid = valid_utf8_prefix(text);
  if (valid < text.size()) return located("invalid UTF-8", text, valid);
  Scanner scanner(text);
  if (auto at = scanner.run()) return located(scanner.description(), text, *at);
  return std::nullopt;
}

tl::expected<toml::table, TomlError> parse_toml_document(std::string_view text) {
  if (auto hazard = toml_hazard(text)) return tl::unexpected(std::move(*hazard));
  toml::parse_result result = toml::parse(text);
  if (!result) {
    const auto& error = result.error();
    return tl::unexpected(
        TomlError{std::string(error.description()), error.source().begin.line, error.source().begin.column});
  }
  return std::move(result).table();
}

}  // namespace vexel
