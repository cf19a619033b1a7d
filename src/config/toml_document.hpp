#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

/// The one door to the TOML library: every document vexel parses (its own
/// configuration, the user's starship.toml) passes a cheap check for what the
/// library cannot survive before the library sees it. Included only where
/// TOML is parsed: the library is heavy to compile.
namespace vexel {

/// Why a document could not be read, and where (1-based, columns in characters).
struct TomlError {
  std::string description;
  std::uint32_t line = 1;
  std::uint32_t column = 1;

  /// "<description> at line <line>, column <column>".
  std::string display() const;
};

/// How deep a document may nest: dotted keys, table headers, arrays and inline
/// tables, counted together. A table header counts each of its keys twice,
/// since each may name an array of tables whose last table it opens.
inline constexpr int k_max_toml_depth = 128;

/// The first thing in `text` the TOML library must not be given, or nothing:
/// bytes that are not UTF-8; nesting deeper than `k_max_toml_depth`; a
/// non-ASCII character outside strings and comments (invalid TOML, and some of
/// them reach undefined behaviour in the library); and, in multi-line basic
/// strings, the characters the library mistests for white space after a
/// backslash. Linear in the text, and without recursion.
std::optional<TomlError> toml_hazard(std::string_view text);

/// The document parsed, or its first error: a hazard above or the library's
/// own syntax error.
tl::expected<toml::table, TomlError> parse_toml_document(std::string_view text);

}  // namespace vexel
