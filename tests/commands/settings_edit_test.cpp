#include "commands/settings_edit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexel {
namespace {

constexpr std::size_t k_roomy = 1 << 20;

// Only the bytes of statusLine change; the rest of the user's file, its
// layout, key order and number texts included, stays as written.
TEST(WithStatusLine, ChangesOnlyTheStatusLineMember) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      // Hand-formatted: four spaces, a wide integer, numbers the library would rewrite.
      {"{\n    \"z\": 123456789012345678901234567890,\n    \"a\": [1.50, 1E5,\n          -0],\n"
       "    \"s\": \"\\u00e9\"\n}\n",
       "{\n    \"z\": 123456789012345678901234567890,\n    \"a\": [1.50, 1E5,\n          -0],\n"
       "    \"s\": \"\\u00e9\",\n    \"statusLine\": {\n        \"type\": \"command\",\n"
       "        \"command\": \"/bin/v x\"\n    }\n}\n"},
      {"{\r\n\t\"a\": 1\r\n}\r\n",
       "{\r\n\t\"a\": 1,\r\n\t\"statusLine\": {\r\n\t\t\"type\": \"command\",\r\n\t\t\"command\": \"/bin/v "
       "x\"\r\n\t}\r\n}\r\n"},
      {R"({"a":1})", R"({"a":1,"statusLine":{"type":"command","command":"/bin/v x"}})"},
      {R"( { "a": 1 } )", R"( { "a": 1, "statusLine": {"type": "command", "command": "/bin/v x"} } )"},
      {"{}", "{\n  \"statusLine\": {\n    \"type\": \"command\",\n    \"command\": \"/bin/v x\"\n  }\n}"},
      {"{ \n }\n", "{\n  \"statusLine\": {\n    \"type\": \"command\",\n    \"command\": \"/bin/v x\"\n  }\n}\n"},
      // Replaced in its place, laid out like the member before it.
      {"{\"statusLine\": [1], \"b\": 2.0}",
       "{\"statusLine\": {\"type\": \"command\", \"command\": \"/bin/v x\"}, \"b\": 2.0}"},
      {"{\"statusLine\": {}, \"b\": 2.0}",
       "{\"statusLine\": {\"type\": \"command\", \"command\": \"/bin/v x\"}, \"b\": 2.0}"},
      // An object keeps its other members; what is missing is added last.
      {"{\"statusLine\": {\n  \"padding\": 1e0,\n  \"command\": \"old\"\n}}",
       "{\"statusLine\": {\n  \"padding\": 1e0,\n  \"command\": \"/bin/v x\",\n  \"type\": \"command\"\n}}"},
      {"{\"status\\u004Cine\": {\"type\": \"static\", \"command\": 7}}",
       "{\"status\\u004Cine\": {\"type\": \"command\", \"command\": \"/bin/v x\"}}"},
      // A key written twice: the last one is the one readers keep.
      {R"({"statusLine": 1, "statusLine": 2})",
       R"({"statusLine": 1, "statusLine": {"type": "command", "command": "/bin/v x"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_status_line(c.before, "/bin/v x", k_roomy), c.after) << c.before;
}

TEST(WithStatusLine, QuotesTheCommandAsJson) {
  EXPECT_EQ(with_status_line("{\"a\":1}", "\"C:\\v\"\x1b", k_roomy),
            R"({"a":1,"statusLine":{"type":"command","command":"\"C:\\v\"\u001b"}})");
}

TEST(WithoutStatusLine, KeepsNumberAndStringTexts) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {R"({"big": 123456789012345678901234567890, "statusLine": 1, "f": [1.50, 1E5], "s": "\u00e9"})",
       "{\n  \"big\": 123456789012345678901234567890,\n  \"s\": \"\\u00e9\",\n  \"f\": [\n    1.50,\n    1E5\n  "
       "]\n}\n"},
      // A key written twice keeps its first place and its last value.
      {R"({"a": 1, "statusLine": 0, "b": 2, "a": 3, "statusLine": 4, "c": 5})",
       "{\n  \"a\": 3,\n  \"c\": 5,\n  \"b\": 2\n}\n"},
      {R"({"statusLine": 0})", "{}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_status_line(c.before, k_roomy), c.after) << c.before;
}

// What is written stays within the bound the caller sets, and the work stops there.
TEST(SettingsEdits, RefuseAResultLongerThanTheLimit) {
  const std::string text = R"({"statusLine": 1, "a": [1, 2]})";
  EXPECT_EQ(without_status_line(text, 30), "{\n  \"a\": [\n    1,\n    2\n  ]\n}\n");
  EXPECT_EQ(without_status_line(text, 29).error(), "the result would be larger than 29 bytes");
  auto wired = with_status_line(text, "v", k_roomy);
  ASSERT_TRUE(wired);
  EXPECT_TRUE(with_status_line(text, "v", wired->size()));
  EXPECT_EQ(with_status_line(text, "v", wired->size() - 1).error(),
            "the result would be larger than " + std::to_string(wired->size() - 1) + " bytes");
}

}  // namespace
}  // namespace vexel
