#include "config/toml_document.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace vexel {
namespace {

std::string repeated(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// A dotted key of `parts` parts: "k.k.k… = 1".
std::string dotted_key(int parts) { return "k" + repeated(".k", parts - 1) + " = 1\n"; }

TEST(TomlDocument, ReadsEveryValidDocumentItIsGiven) {
  const std::string documents[] = {
      "",
      "\xEF\xBB\xBF"
      "a = 1",
      "# caf\xC3\xA9 \xC2\xA0 comment\na = 'caf\xC3\xA9' # \xD0\xB6\nb = \"\xE3\x81\x82\\u00e9\\\"\" ",
      "\"caf\xC3\xA9\" = 1\n'\xD0\xB6'.\"\xE3\x81\x82\" = 2\n[\"\xC3\xA9\".'x']\ny = 3",
      "a.\"b.c\".'d' = 1\n[ x . \"y\" . 'z' ]\n[[arr.t]]\nv = 1\n[[arr.t]]\nv = 2",
      "d1 = 1979-05-27T07:32:00Z\nd2 = 1979-05-27 07:32:00.999\nt = 07:32:00\nf = [+1.5e-3, -inf, nan, 0x1F, 1_000]",
      "a = [\n  1, # one\n  [2, [3, \"]\"]],\n  {x.y = 'z', w = [{}]},\n]\nb = { c = \"{\", d = ']' }\ne = []\nf = {}",
      "m = \"\"\"\n\xC3\xA9 \"quoted\" \"\" \\\n   line continued \\\n\n   x \xC3\xA9 after text\"\"\"\"\"\nn = "
      "'''it's ''\xC3\xA9'''''",
      "m = \"\"\"a\\\n  x\xC3\xA9\"\"\"",
      "m = \"\"\"\\\\\xC3\xA9\"\"\"",
      dotted_key(k_max_toml_depth),
      "[t" + repeated(".t", k_max_toml_depth / 2 - 1) + "]",
      "[t" + repeated(".t", k_max_toml_depth / 2 - 2) + "]\nx.y = 1",
      "a = " + repeated("[", k_max_toml_depth - 1) + repeated("]", k_max_toml_depth - 1),
  };
  for (const std::string& document : documents) {
    EXPECT_EQ(toml_hazard(document), std::nullopt) << document;
    auto table = parse_toml_document(document);
    EXPECT_TRUE(table) << (table ? "" : table.error().display()) << "\n" << document;
  }
}

TEST(TomlDocument, ReadsTheExampleConfigurations) {
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VEXEL_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".toml") continue;
    std::string text = test::read_text(entry.path());
    EXPECT_EQ(toml_hazard(text), std::nullopt) << entry.path();
  }
}

TEST(TomlDocument, RejectsWhatTheLibraryCannotSurviveWithItsPlace) {
  const std::string too_deep = "keys, tables and arrays nested deeper than 128 levels";
  struct Case {
    std::string document;
    std::string description;
    std::uint32_t line, column;
  };
  const Case cases[] = {
      // Nesting: dotted keys, headers (two levels a key), arrays and inline tables, and all of them together.
      {dotted_key(100000), too_deep, 1, 2 * 128 + 1},
      {"x = 1\n" + dotted_key(129), too_deep, 2, 2 * 128 + 1},
      {"[t" + repeated(".t", 64) + "]", too_deep, 1, 2 * 64 + 2},
      {"[[t" + repeated(".t", 64) + "]]", too_deep, 1, 2 * 64 + 3},
      {"[" + repeated("t.", 60) + "t]\n" + repeated("k.", 6) + "k = 1", too_deep, 2, 2 * 6 + 1},
      {"a = " + repeated("[", 100000), too_deep, 1, 5 + 127},
      {"a = " + repeated("{b = ", 1000), too_deep, 1, 6 + 5 * 127},
      {"a = [{b = [{c." + repeated("d.", 200) + "e = 1}]}]", too_deep, 1, 15 + 2 * 123},
      // Anything outside strings and comments that is not ASCII, white space that looks like it included.
      {"x = 1\n\xC3\xA9 = 2", "unexpected character U+00E9 outside a string or comment", 2, 1},
      {"a =\xC2\xA0"
       "1",
       "unexpected character U+00A0 outside a string or comment", 1, 4},
      {"[t]\xE3\x80\x80# x", "unexpected character U+3000 outside a string or comment", 1, 4},
      {"a = \"x\"\xD0\xB6", "unexpected character U+0436 outside a string or comment", 1, 8},
      // Where a value should be, the library reads on to the end of it, through quotes.
      {"x =0\"a\xCF\xA2\"", "unexpected character U+03E2 outside a string or comment", 1, 7},
      {"x = [1, t\"\xC3\xA9\"]", "unexpected character U+00E9 outside a string or comment", 1, 11},
      // After a backslash in a multi-line basic string, where the library tests for white space.
      {"m = \"\"\"\\\xC3\xA9\"\"\"", "unknown escape sequence \\\xC3\xA9", 1, 9},
      {"m = \"\"\"a\\  \n \t\n  \xD0\xB6\"\"\"",
       "the TOML reader cannot take character U+0436 first after a line-ending backslash", 3, 3},
      {"m = \"\"\"a\\ \xE3\x81\x82\"\"\"",
       "the TOML reader cannot take character U+3042 first after a line-ending backslash", 1, 11},
      {"a = 'x'\nb = '\xC3'", "invalid UTF-8", 2, 6},
  };
  for (const auto& c : cases) {
    auto table = parse_toml_document(c.document);
    ASSERT_FALSE(table) << c.document.substr(0, 60);
    EXPECT_EQ(table.error().description, c.description) << c.document.substr(0, 60);
    EXPECT_EQ(table.error().line, c.line) << c.document.substr(0, 60);
    EXPECT_EQ(table.error().column, c.column) << c.document.substr(0, 60);
  }
}

TEST(TomlDocument, LeavesOtherErrorsToTheLibrary) {
  auto table = parse_toml_document("[model\n");
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().display(), "Error while parsing table header: expected ']', saw '\\n' at line 1, column 7");
}

}  // namespace
}  // namespace vexel
