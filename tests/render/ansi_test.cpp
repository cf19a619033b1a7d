/*
 * Pins down how apply_style turns a style string into one SGR escape sequence before the text and
 * a reset after it. Tokens match without regard to case, and unknown or malformed ones are
 * dropped. A style with nothing valid left leaves the text bare, with no reset.
 */
#include "render/ansi.hpp"

#include <gtest/gtest.h>

namespace vexel {
namespace {

TEST(ApplyStyle, WritesCodesInFixedOrder) {
  struct Case {
    std::optional<std::string_view> style;
    std::string_view expected;  // for the text "x"
  };
  // Attributes come first in ascending code, each once, then the background, then the foreground.
  // A later colour replaces an earlier one of the same kind, and a three-digit hex colour doubles
  // each digit, so #f80 gives 255;136;0.
  const Case cases[] = {
      {std::nullopt, "x"},
      {"", "x"},
      {" \t\xE3\x80\x80", "x"},
      {"bold red", "\x1b[1;31mx\x1b[0m"},
      {"Bold RED", "\x1b[1;31mx\x1b[0m"},
      {"italic bold", "\x1b[1;3mx\x1b[0m"},
      {"red bg:red", "\x1b[41;31mx\x1b[0m"},
      {"bg:blue fg:#ff8800 italic", "\x1b[3;44;38;2;255;136;0mx\x1b[0m"},
      {"208", "\x1b[38;5;208mx\x1b[0m"},
      {"bg:236 underline", "\x1b[4;48;5;236mx\x1b[0m"},
      {"fg:blue green", "\x1b[32mx\x1b[0m"},
      {"blue fg:nonsense", "\x1b[34mx\x1b[0m"},
      {"#FFF", "\x1b[38;2;255;255;255mx\x1b[0m"},
      {"#f80", "\x1b[38;2;255;136;0mx\x1b[0m"},
      {"#12345", "x"},
      {"#ggg", "x"},
      {"256", "x"},
      {"-1", "x"},
      {"+7", "\x1b[38;5;7mx\x1b[0m"},
      {"007", "\x1b[38;5;7mx\x1b[0m"},
      {"bg:", "x"},
      {"fg:bold", "x"},
      {"magenta2", "x"},
      {"wibble", "x"},
      {"none default", "x"},
      {"magenta", "\x1b[35mx\x1b[0m"},
      {"bg:purple", "\x1b[45mx\x1b[0m"},
      {"strikethrough hidden reverse blink underline dimmed italic bold bold", "\x1b[1;2;3;4;5;7;8;9mx\x1b[0m"},
      {"BLAC\xE2\x84\xAA", "\x1b[30mx\x1b[0m"},
      {"bold\xE2\x80\x83white", "\x1b[1;37mx\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_style("x", c.style), c.expected) << c.style.value_or("<none>");
}

TEST(ApplyStyle, WrapsEmptyTextAndLeavesTheTextAlone) {
  EXPECT_EQ(apply_style("", "bold"), "\x1b[1m\x1b[0m");
  EXPECT_EQ(apply_style("a\nb\x1b", "red"), "\x1b[31ma\nb\x1b\x1b[0m");
}

}  // namespace
}  // namespace vexel
