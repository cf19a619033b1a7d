/*
 * Checks the JSON text helpers, none of which re-spell any token. pretty_json re-indents text by
 * two spaces per level, within an output size limit. json_nested_deeper_than measures bracket
 * depth without parsing. json_object_layout reports the byte offsets of an object's braces and of
 * each member's leading whitespace, key and value.
 */
#include "text/json_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vexel {
namespace {

// Laid out anew, with every number, string and key as written.
TEST(PrettyJson, LaysOutValidJsonKeepingEveryTokenAsWritten) {
  // Oversized integers, trailing zeros, exponents, -0 and string escapes come out as written, and
  // empty containers stay on one line.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "{}"},
      {" [ ] ", "[]"},
      {"{ \"a\" :1 , \"b\":[ ] ,\"c\":{ }}", "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {}\n}"},
      {R"({"n":[123456789012345678901234567890,1.50,1E5,-0],"s":"\u00e9\/\"}, ]"})",
       "{\n  \"n\": [\n    123456789012345678901234567890,\n    1.50,\n    1E5,\n    -0\n  ],\n"
       "  \"s\": \"\\u00e9\\/\\\"}, ]\"\n}"},
      {"[[true,null],{\"k\":\"v\"}]", "[\n  [\n    true,\n    null\n  ],\n  {\n    \"k\": \"v\"\n  }\n]"},
      {"\r\n\t7\n", "7"},
  };
  for (const auto& [text, laid_out] : cases) EXPECT_EQ(pretty_json(text, 1000), laid_out) << text;
}

TEST(PrettyJson, StopsAtTheLimit) {
  // Laid out, 200 levels would indent lines by up to 400 spaces, far past 10,000 bytes.
  std::string deep = std::string(200, '[') + "1,2" + std::string(200, ']');
  EXPECT_EQ(pretty_json(deep, 10'000), std::nullopt);
  // "[1,2]" lays out to exactly 12 bytes: "[" plus newline is 2, "  1," plus newline is 5, "  2"
  // plus newline is 4, and "]" is 1. So a limit of 11 refuses it and 12 accepts it.
  EXPECT_EQ(pretty_json("[1,2]", 11), std::nullopt);
  EXPECT_EQ(pretty_json("[1,2]", 12), "[\n  1,\n  2\n]");
}

TEST(JsonNestedDeeperThan, CountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t levels;
    bool deeper;
  };
  // The result is true when depth exceeds levels. The object holding an array holding an object is
  // 3 deep: false for 3, true for 2. Brackets inside strings, escaped quotes included, do not
  // count. An unclosed "[" still reaches depth 1.
  const Case cases[] = {
      {"{}", 1, false},
      {"{\"a\":[{}]}", 3, false},
      {"{\"a\":[{}]}", 2, true},
      {"[[],[],[]]", 2, false},
      {"[\"[[[\\\"[[\"]", 1, false},
      {"{\"a\\\\\":[[]]}", 2, true},  // the key ends after an escaped backslash
      {"1", 0, false},
      {"[", 0, true},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nested_deeper_than(c.text, c.levels), c.deeper) << c.text;
}

TEST(JsonObjectLayout, FindsEachMemberWhereItIsWritten) {
  //                      0         1         2         3         4
  //                      01234567890123456789012345678901234567890123456
  const std::string text = " { \"a\" : [1, {\"}\": 2}] ,\"\\u0062\":\"x\", \"a\":3 } ";
  auto layout = json_object_layout(text, 1);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->open, 1u);
  // The close brace sits one byte before the trailing space.
  EXPECT_EQ(layout->close, text.size() - 2);
  ASSERT_EQ(layout->members.size(), 3u);
  const JsonMember& a = layout->members[0];
  EXPECT_EQ(a.key, "a");
  // lead starts the whitespace before a key, so a member spans from lead to value_end.
  EXPECT_EQ(text.substr(a.lead, a.key_begin - a.lead), " ");
  EXPECT_EQ(text.substr(a.key_begin, a.key_end - a.key_begin), "\"a\"");
  EXPECT_EQ(text.substr(a.value_begin, a.value_end - a.value_begin), "[1, {\"}\": 2}]");
  EXPECT_EQ(layout->members[1].key, "b");
  EXPECT_EQ(text.substr(layout->members[1].value_begin, 3), "\"x\"");
  EXPECT_EQ(layout->members[2].key, "a");
  EXPECT_EQ(text.substr(layout->members[2].lead, 1), " ");

  EXPECT_EQ(json_object_layout("{ }", 0)->members.size(), 0u);
  // A non-object, an unclosed brace, a missing colon, a missing value, a trailing comma and a
  // mismatched bracket each give nullopt.
  for (std::string broken : {"[]", "{", "{\"a\" 1}", "{\"a\":}", "{\"a\":1,}", "{\"a\":[1}"})
    EXPECT_EQ(json_object_layout(broken, 0), std::nullopt) << broken;
}

}  // namespace
}  // namespace vexel
