/*
 * Checks split_shell_words against a table. Each command is split into words as a POSIX shell
 * would split it, or refused with nullopt when only running a shell could tell its words:
 * expansions, patterns, operators, comments, line breaks and unfinished quoting. Backslash::escape
 * makes a backslash quote the next character, and Backslash::literal keeps it as an ordinary one,
 * as the Windows-style paths need.
 */
#include "platform/shell_words.hpp"

#include <gtest/gtest.h>

namespace vexel::platform {
namespace {

using Words = std::optional<std::vector<std::string>>;

TEST(SplitShellWords, SplitsAsTheShellWouldOrRefusesWhatOnlyRunningTells) {
  struct Case {
    std::string_view command;
    Backslash backslash;
    // An empty optional is a refusal; an empty vector is a command with no words, which is what
    // the empty string gives.
    Words words;
  };
  // Inside double quotes an escaped quote loses its backslash but \x keeps it. A # inside a word
  // and a quoted empty word are both kept.
  const Case cases[] = {
      {"/opt/bin/vexel", Backslash::escape, Words{{"/opt/bin/vexel"}}},
      {"/opt/my tools/vexel", Backslash::escape, Words{{"/opt/my", "tools/vexel"}}},
      {"  '/opt/my tools/vexel'  ", Backslash::escape, Words{{"/opt/my tools/vexel"}}},
      {"'Jo'\\''s tools/vexel'", Backslash::escape, Words{{"Jo's tools/vexel"}}},
      {"\"/opt/my \\\"tools\\\"/v\\x\"", Backslash::escape, Words{{"/opt/my \"tools\"/v\\x"}}},
      {"/opt/my\\ tools/vexel --flag\t-x", Backslash::escape, Words{{"/opt/my tools/vexel", "--flag", "-x"}}},
      {"a#b ''", Backslash::escape, Words{{"a#b", ""}}},
      {"", Backslash::escape, Words{std::vector<std::string>{}}},
      {"C:\\Program Files\\vexel\\vexel.exe", Backslash::literal, Words{{"C:\\Program", "Files\\vexel\\vexel.exe"}}},
      {"\"C:\\Program Files\\vexel\\vexel.exe\"", Backslash::literal, Words{{"C:\\Program Files\\vexel\\vexel.exe"}}},
      // Expansions, patterns, operators, comments, line breaks, unfinished quotes.
      {"vexel $HOME", Backslash::escape, std::nullopt},
      {"\"a$b\"", Backslash::escape, std::nullopt},
      {"vexel`x`", Backslash::escape, std::nullopt},
      {"vexel*", Backslash::escape, std::nullopt},
      {"vexel; rm x", Backslash::escape, std::nullopt},
      {"vexel | cat", Backslash::literal, std::nullopt},
      {"~/bin/vexel", Backslash::escape, std::nullopt},
      {"# vexel", Backslash::escape, std::nullopt},
      {"vexel\nx", Backslash::escape, std::nullopt},
      {"'vexel", Backslash::escape, std::nullopt},
      {"\"vexel", Backslash::literal, std::nullopt},
      {"vexel\\", Backslash::escape, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_shell_words(c.command, c.backslash), c.words) << c.command;
}

}  // namespace
}  // namespace vexel::platform
