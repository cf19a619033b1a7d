#include "text/strict_json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vexel {
namespace {

using nlohmann::json;

TEST(ParseStrictJson, ReadsOneValueWithWhitespaceAround) {
  const std::pair<std::string, json> cases[] = {
      {R"({"a": 1})", {{"a", 1}}},
      {" \t\r\n[1, {\"a\": 2}] \n", json::array({1, {{"a", 2}}})},
      {R"("text")", "text"},
      {"null", nullptr},
      // A name may come again in another object, at any depth.
      {R"({"a": {"b": 1}, "c": {"b": 2}})", {{"a", {{"b", 1}}}, {"c", {{"b", 2}}}}},
      {R"({"a": {"a": {"a": 1}}})", {{"a", {{"a", {{"a", 1}}}}}}},
      {R"({"a": {"b": 1}, "b": 2})", {{"a", {{"b", 1}}}, {"b", 2}}},
      {R"([{"k": 1}, {"k": 2}])", json::array({{{"k", 1}}, {{"k", 2}}})},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_strict_json(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, expected) << text;
  }
}

// An object with a member twice is refused, whatever lies between the two and
// however the second spells the name; the first name found twice is named.
TEST(ParseStrictJson, RefusesAnObjectHoldingAMemberTwice) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a": 1, "a": 2})", "a"},
      {R"({"a": 1, "a": 1})", "a"},
      {R"({"a": null, "a": null})", "a"},
      {R"({"x": 1, "y": {"x": 2, "z": 3}, "x": 3})", "x"},  // the inner object's names are its own
      {R"({"o": {"p": {"q": 1}, "p": 2}})", "p"},
      {R"([{"k": 1}, {"k": 1, "k": 2}])", "k"},
      {R"({"a": 1, "b": 2, "b": 3, "a": 4})", "b"},
      {R"({"a": 1, "\u0061": 2})", "a"},
      {R"({"é": 1, "\u00e9": 2})", "é"},
  };
  for (const auto& [text, name] : cases) {
    auto parsed = parse_strict_json(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), "duplicate field `" + name + "`") << text;
  }
}

// Anything but one JSON value, as the reader words it.
TEST(ParseStrictJson, RefusesWhatIsNotExactlyOneValue) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "unexpected end of input"},
      {"  \n", "unexpected end of input"},
      {"{} {}", "unexpected '{'; expected end of input"},
      {"1 2", "expected end of input"},
      {R"({"a": 1,})", "syntax error while parsing object key"},
      {"// note\n{}", "invalid literal"},
      {"{'a': 1}", "invalid literal"},
      {"NaN", "invalid literal"},
      {"{\"a\": \"\xff\"}", "invalid string: ill-formed UTF-8 byte"},
      {std::string("{\"a\": \"x\0\"}", 10), "invalid string: control character"},
  };
  for (const auto& [text, words] : cases) {
    auto parsed = parse_strict_json(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_NE(parsed.error().find(words), std::string::npos) << text << ": " << parsed.error();
  }
  // A byte-order mark is not JSON, though the reader would skip it.
  auto marked = parse_strict_json("\xEF\xBB\xBF{}");
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error(), "expected value at line 1 column 1");
}

// The error text quotes whole characters, so that it stays UTF-8 wherever it
// is shown.
TEST(ParseStrictJson, QuotesTheCharacterItStoppedInsideWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3\xA9", "last read: '\xC3\xA9'"},
      {"{\"a\": \xE2\x82\xAC}", "last read: '\"a\": \xE2\x82\xAC'"},
      {"[\xF0\x9F\x98\x80]", "last read: '[\xF0\x9F\x98\x80'"},
  };
  for (const auto& [text, quoted] : cases) {
    auto parsed = parse_strict_json(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_NE(parsed.error().find(quoted), std::string::npos) << parsed.error();
  }
}

TEST(WholeCharacters, CompletesTheCharacterCutShortFromTheDocument) {
  struct Case {
    std::string message;
    std::string document;
    std::size_t position;
    std::string expected;
  };
  const Case cases[] = {
      {"last read: 'ab'", "ab", 2, "last read: 'ab'"},  // nothing cut: as it is
      {"last read: '\xC3'", "\xC3\xA9", 1, "last read: '\xC3\xA9'"},
      {"last read: '\xE2'; expected ':'", "\xE2\x82\xAC", 1, "last read: '\xE2\x82\xAC'; expected ':'"},
      {"last read: '\xE2\x82'", "\xE2\x82\xAC", 2, "last read: '\xE2\x82\xAC'"},
      {"last read: '\xF0\x9F'", "\xF0\x9F\x98\x80", 2, "last read: '\xF0\x9F\x98\x80'"},
      // Only the bytes the character lacks, and only continuation bytes.
      {"last read: '\xC3'", "\xC3\xA9\xA9\xA9", 1, "last read: '\xC3\xA9'"},
      {"last read: '\xE2'", "\xE2\x82x", 1, "last read: '\xE2\x82'"},
      {"last read: '\xC3'", "\xC3x", 1, "last read: '\xC3'"},
      // The document ends, or a byte is no character's start: nothing to add.
      {"last read: '\xC3'", "\xC3", 1, "last read: '\xC3'"},
      {"last read: '\x80'", "\x80\x80", 1, "last read: '\x80'"},
      {"last read: '\xC3'", "\xC3\xA9", 7, "last read: '\xC3'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(whole_characters(c.message, c.document, c.position), c.expected) << c.message << " @" << c.position;
}

// What each of the reader's four ways reads from one member: its value, "" when
// it stays absent, "!" when the member has another type.
struct Reading {
  std::string number, text, boolean, unsigned_integer;
};

// The member `m` of the document {"m": <value>}.
Reading read_member(const std::string& value) {
  auto outcome = [&](auto read) {
    json object = json::parse(R"({"m": )" + value + "}");
    JsonObjectReader reader(object);
    auto out = read(reader);
    if (!reader.ok()) return std::string("!");
    return out ? json(*out).dump() : std::string();
  };
  return {
      outcome([](JsonObjectReader& r) {
        std::optional<double> out;
        r.number("m", out);
        return out;
      }),
      outcome([](JsonObjectReader& r) {
        std::optional<std::string> out;
        r.text("m", out);
        return out;
      }),
      outcome([](JsonObjectReader& r) {
        std::optional<bool> out;
        r.boolean("m", out);
        return out;
      }),
      outcome([](JsonObjectReader& r) {
        std::optional<std::uint64_t> out;
        r.unsigned_integer("m", out);
        return out;
      }),
  };
}

TEST(JsonObjectReader, ReadsEachMemberOnlyAsItsOwnType) {
  struct Case {
    std::string value;
    Reading expected;
  };
  const Case cases[] = {
      {"null", {"", "", "", ""}},
      {"7", {"7.0", "!", "!", "7"}},
      {"0", {"0.0", "!", "!", "0"}},
      {"-3", {"-3.0", "!", "!", "!"}},
      {"2.5", {"2.5", "!", "!", "!"}},
      {"1.0", {"1.0", "!", "!", "!"}},  // written as a float: not an integer
      {"1e3", {"1000.0", "!", "!", "!"}},
      {"18446744073709551615", {"1.8446744073709552e+19", "!", "!", "18446744073709551615"}},
      {"18446744073709551616", {"1.8446744073709552e+19", "!", "!", "!"}},  // past the largest integer
      {R"("7")", {"!", R"("7")", "!", "!"}},
      {R"("")", {"!", R"("")", "!", "!"}},
      {"false", {"!", "!", "false", "!"}},
      {"[]", {"!", "!", "!", "!"}},
      {"{}", {"!", "!", "!", "!"}},
  };
  for (const Case& c : cases) {
    Reading read = read_member(c.value);
    EXPECT_EQ(read.number, c.expected.number) << c.value;
    EXPECT_EQ(read.text, c.expected.text) << c.value;
    EXPECT_EQ(read.boolean, c.expected.boolean) << c.value;
    EXPECT_EQ(read.unsigned_integer, c.expected.unsigned_integer) << c.value;
  }
}

TEST(JsonObjectReader, AMissingOrNullMemberIsAbsentAndNoError) {
  json object = json::parse(R"({"null": null, "zero": 0, "empty": ""})");
  JsonObjectReader reader(object);
  EXPECT_EQ(reader.get("missing"), nullptr);
  EXPECT_EQ(reader.get("null"), nullptr);
  ASSERT_NE(reader.get("zero"), nullptr);
  EXPECT_EQ(*reader.get("zero"), 0);
  std::optional<double> number = 5.0;
  std::optional<std::string> text = "kept";
  reader.number("missing", number);
  reader.text("null", text);
  // Absent leaves the caller's value as it was.
  EXPECT_EQ(number, 5.0);
  EXPECT_EQ(text, "kept");
  reader.text("empty", text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(reader.ok());
}

// The error names the member and the type it should have had; the first
// problem stands, whether the reader or its caller found it.
TEST(JsonObjectReader, TheFirstProblemStands) {
  json object = json::parse(R"({"n": "x", "t": 1, "b": 1, "u": -1, "fine": 2})");
  const std::pair<void (*)(JsonObjectReader&), std::string> cases[] = {
      {[](JsonObjectReader& r) {
         std::optional<double> out;
         r.number("n", out);
       },
       "invalid type for `n`, expected a number"},
      {[](JsonObjectReader& r) {
         std::optional<std::string> out;
         r.text("t", out);
       },
       "invalid type for `t`, expected a string"},
      {[](JsonObjectReader& r) {
         std::optional<bool> out;
         r.boolean("b", out);
       },
       "invalid type for `b`, expected a boolean"},
      {[](JsonObjectReader& r) {
         std::optional<std::uint64_t> out;
         r.unsigned_integer("u", out);
       },
       "invalid type for `u`, expected an unsigned integer"},
      {[](JsonObjectReader& r) { r.fail("missing field `x`"); }, "missing field `x`"},
  };
  for (const auto& [first, error] : cases) {
    JsonObjectReader reader(object);
    first(reader);
    ASSERT_FALSE(reader.ok()) << error;
    EXPECT_EQ(reader.error(), error);
    // Later problems, and later good members, change nothing.
    std::optional<std::string> text;
    reader.text("fine", text);
    reader.fail("later");
    std::optional<double> number;
    reader.number("fine", number);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), error);
  }
}

TEST(JsonOrNull, WritesAbsentAndNonFiniteValuesAsNull) {
  EXPECT_EQ(json_or_null(std::optional<double>()), nullptr);
  EXPECT_EQ(json_or_null(std::optional<std::string>()), nullptr);
  EXPECT_EQ(json_or_null(std::optional(std::numeric_limits<double>::quiet_NaN())), nullptr);
  EXPECT_EQ(json_or_null(std::optional(std::numeric_limits<double>::infinity())), nullptr);
  EXPECT_EQ(json_or_null(std::optional(-std::numeric_limits<double>::infinity())), nullptr);
  EXPECT_EQ(json_or_null(std::optional(42.5)), 42.5);
  EXPECT_EQ(json_or_null(std::optional<std::uint64_t>(18446744073709551615u)).dump(), "18446744073709551615");
  EXPECT_EQ(json_or_null(std::optional<std::string>("text")), "text");
  EXPECT_EQ(json_or_null(std::optional(false)), false);
}

}  // namespace
}  // namespace vexel
