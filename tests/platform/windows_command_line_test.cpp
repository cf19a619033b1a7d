#include "platform/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace vexel::platform {
namespace {

// What the C runtime of a started program gives back is what was passed,
// whatever blanks, quotes and backslashes it holds.
TEST(WindowsCommandLine, EveryArgumentSurvivesTheRoundTrip) {
  const std::vector<std::string> args = {"",
                                         "plain",
                                         "two words",
                                         "tab\there",
                                         "line\nbreak",
                                         "quote\"inside",
                                         "\"",
                                         "\\",
                                         "trailing\\",
                                         "trailing space\\",
                                         "double\\\\",
                                         "\\\\server\\share\\",
                                         "a\\\"b",
                                         "a\\\\\"b c",
                                         " leading",
                                         "\xC3\xA9\xE6\x97\xA5 x"};
  std::string line = windows_command_line("C:\\Program Files\\starship\\starship.exe", args);
  EXPECT_EQ(split_windows_command_line(line), args) << line;
}

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  const Case cases[] = {
      {"module", "module"},
      {"C:\\dir\\", "C:\\dir\\"},  // no quotes, so its backslashes are plain
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // the closing quote must not be escaped
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
}

// Command lines that other programs write, split as the C runtime does.
TEST(WindowsCommandLine, SplitsAsTheCRuntimeDoes) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(split_windows_command_line("vexel.exe"), Args{});
  EXPECT_EQ(split_windows_command_line("\"C:\\Program Files\\vexel.exe\" --config x"), (Args{"--config", "x"}));
  EXPECT_EQ(split_windows_command_line("vexel \"abc\" d e"), (Args{"abc", "d", "e"}));
  EXPECT_EQ(split_windows_command_line("vexel a\\\\\\b d\"e f\"g h"), (Args{"a\\\\\\b", "de fg", "h"}));
  EXPECT_EQ(split_windows_command_line("vexel a\\\\\\\"b c d"), (Args{"a\\\"b", "c", "d"}));
  EXPECT_EQ(split_windows_command_line("vexel a\\\\\\\\\"b c\" d e"), (Args{"a\\\\b c", "d", "e"}));
  EXPECT_EQ(split_windows_command_line("vexel a\"b\"\" c d"), (Args{"ab\" c d"}));
  EXPECT_EQ(split_windows_command_line("vexel \t x  \"\"  "), (Args{"x", ""}));
}

}  // namespace
}  // namespace vexel::platform
