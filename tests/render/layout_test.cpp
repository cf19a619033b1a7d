/*
 * Exercises fit_line, which turns a list of LayoutItems (pieces, separators, literal text and
 * flex) into the rows of one status line for an optional width, and piece_backgrounds, which reads
 * a piece's SGR escapes. The helpers below build items and LayoutOptions. Each test passes them to
 * fit_line and checks the FittedLine's rows, the piece names in dropped, the cut flag and
 * natural_width. Most tests are tables run in a loop, with the case's label streamed into every
 * assertion so that a failure names its case.
 */
#include "render/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/piece_colours.hpp"
#include "text/display_width.hpp"

namespace vexel {
namespace {

using Items = std::vector<LayoutItem>;
using Rows = std::vector<std::string>;

// The ellipsis is three bytes but one display cell, so the cases count it as 1; for example,
// "Sonn" plus the ellipsis fills a width of 5.
const std::string k_dots = "\xE2\x80\xA6";  // …

// A piece named after its text, so reports read naturally.
LayoutItem piece(std::string text, int priority = k_default_priority) {
  // An empty piece is named "(empty)" so that an entry in dropped is never blank; dropped lists
  // this name, not the text.
  std::string name = text.empty() ? "(empty)" : text;
  return LayoutItem::piece(std::move(text), std::move(name), priority);
}

// The default text is the three-cell " · " that the expectations spell out, and the width
// arithmetic in the overflow cases counts it as three cells.
LayoutItem sep(std::string text = " \xC2\xB7 ") {
  LayoutItem item;
  item.kind = LayoutItem::Kind::separator;
  item.text = std::move(text);
  return item;
}

// at_edges lets the separator stand at the row's start or end, where a plain separator is removed,
// as the edge cases in the first test show.
LayoutItem edge_sep(std::string text) {
  LayoutItem item = sep(std::move(text));
  item.at_edges = true;
  return item;
}

LayoutItem text(std::string literal) { return LayoutItem::literal(std::move(literal)); }
LayoutItem flex() { return LayoutItem::flex(); }

// A nullopt width means the width is unknown and nothing is fitted. The default max_lines of 3 is
// what stops the wrap cases at three rows.
LayoutOptions at(std::optional<std::size_t> width, Overflow overflow = Overflow::drop, std::size_t max_lines = 3) {
  LayoutOptions options;
  options.width = width;
  options.overflow = overflow;
  options.max_lines = max_lines;
  return options;
}

struct SeparatorCase {
  const char* what;
  Items items;
  std::string expected;
};

TEST(LayoutSeparators, ShowOnlyBetweenPiecesWithText) {
  // A separator shows only between two pieces with visible text. In a run of separators only the
  // first one shows, and flex ends a run just as the row's edge does. A piece made only of escapes
  // counts as empty, but its bytes stay in the row.
  const SeparatorCase cases[] = {
      {"between two pieces", {piece("A"), sep(), piece("B")}, "A · B"},
      {"at the start", {sep(), piece("A"), sep(), piece("B")}, "A · B"},
      {"at the end", {piece("A"), sep(), piece("B"), sep()}, "A · B"},
      {"a run collapses", {piece("A"), sep(), sep(), sep(), piece("B")}, "A · B"},
      {"beside an empty piece", {piece("A"), sep(), piece(""), sep(), piece("B")}, "A · B"},
      {"before an empty piece at the end", {piece("A"), sep(), piece("")}, "A"},
      {"after an empty piece at the start", {piece(""), sep(), piece("B")}, "B"},
      {"only empty pieces", {piece(""), sep(), piece(""), sep(), piece("")}, ""},
      {"the first of a run shows", {piece("A"), sep(" | "), piece(""), sep(), piece("B")}, "A | B"},
      {"literal text stays as written", {text("["), piece("A"), sep(), piece(""), text("]")}, "[A]"},
      {"literal text between keeps both", {piece("A"), sep(), text("~"), sep(), piece("B")}, "A · ~B"},
      {"a piece of only escapes is empty", {piece("A"), sep(), piece("\x1b[0m"), sep(), piece("B")}, "A · \x1b[0mB"},
      {"an edge separator ends the row", {piece("A"), sep(), piece("B"), edge_sep(">")}, "A · B>"},
      {"an edge separator ends the run at the end", {piece("A"), sep(), piece(""), edge_sep(">")}, "A>"},
      {"an edge separator starts the row", {edge_sep("<"), piece("A")}, "<A"},
      {"an edge separator beside nothing", {edge_sep("<"), piece(""), edge_sep(">")}, ""},
      {"flex ends a run", {piece("A"), sep(), flex(), sep(), piece("B")}, "AB"},
      {"an edge separator before and after flex",
       {piece("A"), edge_sep(">"), flex(), edge_sep("<"), piece("B")},
       "A><B"},
  };
  for (const auto& c : cases) {
    // Each case runs both without a width and with a roomy 200 cells, under Overflow::none, so
    // each rule must hold whether or not flex spreads blanks.
    for (auto width : {std::optional<std::size_t>{}, std::optional<std::size_t>{200}}) {
      FittedLine fitted = fit_line(c.items, at(width, Overflow::none));
      ASSERT_EQ(fitted.rows.size(), 1u) << c.what;
      // With a width, flex may add blanks; the separators are the same.
      std::string row = fitted.rows[0];
      // With a width, every blank is stripped from both the row and the expectation, because flex
      // pads the row to 200 cells. The run without a width compares the untouched strings in the
      // assertion below, so the blanks inside separators are still checked there.
      row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
      std::string expected = c.expected;
      expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
      EXPECT_EQ(width ? row : fitted.rows[0], width ? expected : c.expected) << c.what;
    }
  }
}

// A separator's style wraps only its own text: "dimmed" becomes SGR 2 before the bar and a reset
// after it, and both pieces stay unstyled.
TEST(LayoutSeparators, StyledWithTheirOwnStyle) {
  LayoutItem bar = sep("|");
  bar.style = "dimmed";
  FittedLine fitted = fit_line({piece("A"), bar, piece("B")}, at(std::nullopt));
  EXPECT_EQ(fitted.rows, Rows{"A\x1b[2m|\x1b[0mB"});
}

// Powerline segments: each piece has a background; an arrow between two is
// drawn in the left one's background on the right one's.
TEST(LayoutSeparators, TakeTheirColoursFromTheirNeighbours) {
  // Each piece sets its background a different way: basic code 44, 256-colour index 238, 24-bit
  // RGB, or no background at all.
  const std::string blue = "\x1b[1;44;30m A \x1b[0m", grey = "\x1b[48;5;238m B \x1b[0m",
                    rgb = "\x1b[48;2;1;2;3m C \x1b[0m", plain = "D";
  LayoutItem arrow = sep("\xEE\x82\xB0");
  // from_neighbours gives the arrow the right piece's background as its own background and the
  // left piece's background as its foreground. For example, blue into grey yields 48;5;238
  // followed by 34, the foreground form of 44.
  arrow.from_neighbours = true;
  LayoutItem tail = arrow;
  // The tail copy also stands at the row's edges, where it has only one neighbour, so only that
  // one colour is set.
  tail.at_edges = true;
  const std::string a = "\xEE\x82\xB0";
  const struct {
    const char* what;
    Items items;
    std::string expected;
  } cases[] = {
      {"between two segments", {piece(blue), arrow, piece(grey)}, blue + "\x1b[48;5;238;34m" + a + "\x1b[0m" + grey},
      {"RGB background", {piece(grey), arrow, piece(rgb)}, grey + "\x1b[48;2;1;2;3;38;5;238m" + a + "\x1b[0m" + rgb},
      {"the neighbours close over an empty segment",
       {piece(blue), arrow, piece(""), arrow, piece(rgb)},
       blue + "\x1b[48;2;1;2;3;34m" + a + "\x1b[0m" + rgb},
      {"at the end: only the left background", {piece(grey), tail}, grey + "\x1b[38;5;238m" + a + "\x1b[0m"},
      {"into an unstyled piece", {piece(grey), arrow, piece(plain)}, grey + "\x1b[38;5;238m" + a + "\x1b[0m" + plain},
      {"from an unstyled piece", {piece(plain), arrow, piece(grey)}, plain + "\x1b[48;5;238m" + a + "\x1b[0m" + grey},
      {"at the start: the right background", {tail, piece(grey)}, "\x1b[38;5;238m" + a + "\x1b[0m" + grey},
  };
  // In the empty-segment case the two arrows collapse into one, which takes its colours from the
  // pieces on either side of the empty one.
  for (const auto& c : cases) EXPECT_EQ(fit_line(c.items, at(std::nullopt)).rows, Rows{c.expected}) << c.what;

  // The separator's own style words stay; the neighbours' colours win.
  arrow.style = "bold fg:red";
  EXPECT_EQ(fit_line({piece(blue), arrow, piece(grey)}, at(std::nullopt)).rows,
            Rows{blue + "\x1b[1;48;5;238;34m" + a + "\x1b[0m" + grey});
}

// piece_backgrounds reports the background in force at a piece's first and last visible cell, as a
// colour name, palette index or #rrggbb, and nullopt when there is none. A 49, a 0 or an empty
// parameter list ends a background. The 41 inside the foreground's 38;5;41 is not read as a
// background, and bright 101 is reported as index 9.
TEST(PieceBackgrounds, FollowTheSgrSequences) {
  const struct {
    std::string text;
    std::optional<std::string> first, last;
  } cases[] = {
      {"plain", std::nullopt, std::nullopt},
      {"\x1b[1;48;5;236;38;5;250m x \x1b[0m", "236", "236"},
      {"\x1b[38;5;41mx\x1b[0m", std::nullopt, std::nullopt},  // 41 is the foreground's palette index
      {"\x1b[41ma\x1b[49mb", "red", std::nullopt},
      {"a\x1b[42mb", std::nullopt, "green"},
      {"\x1b[101mx", "9", "9"},
      {"\x1b[48:2:255:0:0mx", "#ff0000", "#ff0000"},
      {"\x1b[42m\x1b[0mx", std::nullopt, std::nullopt},
      {"\x1b[42m\x1b[mx", std::nullopt, std::nullopt},
      {"\x1b[44mab\x1b[0m", "blue", "blue"},
      {"\x1b[44m\xCC\x81x", "blue", "blue"},
  };
  for (const auto& c : cases) {
    PieceBackgrounds ends = piece_backgrounds(c.text);
    EXPECT_EQ(ends.first, c.first) << testing::PrintToString(c.text);
    EXPECT_EQ(ends.last, c.last) << testing::PrintToString(c.text);
  }
}

// The free cells are the width minus the line's own cells. They are split evenly among the flex
// items, and the remainder goes to the rightmost ones; for example, three flex at width 10 share 8
// cells as 2, 3 and 3. With an unknown width flex adds nothing, and a line with no visible piece
// gets no blanks.
TEST(LayoutFlex, SharesTheFreeCellsAndGivesTheRemainderToTheRightmost) {
  const struct {
    const char* what;
    Items items;
    std::optional<std::size_t> width;
    std::string expected;
  } cases[] = {
      {"one flex", {piece("A"), flex(), piece("B")}, 10, "A        B"},
      {"two flex, remainder to the right", {piece("A"), flex(), piece("B"), flex(), piece("C")}, 10, "A   B    C"},
      {"three flex, remainder spread", {flex(), piece("A"), flex(), piece("B"), flex()}, 10, "  A   B   "},
      {"flex first", {flex(), piece("A")}, 5, "    A"},
      {"unknown width", {piece("A"), flex(), piece("B")}, std::nullopt, "AB"},
      {"the line fills the row", {piece("AB"), flex(), piece("CD")}, 4, "ABCD"},
      {"nothing to push", {flex(), piece(""), flex()}, 10, ""},
      {"separators count", {piece("A"), sep(), piece("B"), flex(), piece("C")}, 9, "A · B   C"},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_line(c.items, at(c.width)).rows, Rows{c.expected}) << c.what;
}

TEST(LayoutFlex, NeverMoreBlanksThanTheWidth) {
  // At a width of 10,000 the pieces are one-byte ASCII, so flex must pad the row to exactly 10,000
  // bytes.
  FittedLine fitted = fit_line({piece("A"), flex(), piece("B")}, at(10'000));
  ASSERT_EQ(fitted.rows.size(), 1u);
  EXPECT_EQ(fitted.rows[0].size(), 10'000u);
  EXPECT_EQ(fitted.rows[0].back(), 'B');
}

// Model and cost (priority 100), then duration and effort (50): 30 cells in all.
Items session_line() {
  return {piece("Sonnet", 100), sep(), piece("$1.28", 100), sep(), piece("12m34s"), sep(), piece("high")};
}

struct OverflowCase {
  const char* what;
  Overflow overflow;
  std::size_t width;
  Rows rows;
  std::vector<std::string> dropped;
  bool cut;
};

// Drop removes the lowest-priority piece, rightmost first among equals, until the line fits. At 29
// the last piece goes, leaving 23 cells; at 22 the next goes, leaving 14; at 13 the second
// priority-100 piece goes, leaving 6. The last remaining piece is never dropped but cut to width
// minus one plus the ellipsis. Wrap moves whole pieces to new rows up to max_lines and then drops.
// Truncate cuts the line with an ellipsis, and none leaves it over width.
TEST(LayoutOverflow, EachModeFromNoDropToAll) {
  const OverflowCase cases[] = {
      {"drop: fits", Overflow::drop, 30, {"Sonnet · $1.28 · 12m34s · high"}, {}, false},
      {"drop: one, the rightmost of the lowest", Overflow::drop, 29, {"Sonnet · $1.28 · 12m34s"}, {"high"}, false},
      {"drop: two", Overflow::drop, 22, {"Sonnet · $1.28"}, {"12m34s", "high"}, false},
      {"drop: equals go rightmost first", Overflow::drop, 13, {"Sonnet"}, {"$1.28", "12m34s", "high"}, false},
      {"drop: all but one, then a cut", Overflow::drop, 5, {"Sonn" + k_dots}, {"$1.28", "12m34s", "high"}, true},
      {"drop: no room at all", Overflow::drop, 0, {""}, {"$1.28", "12m34s", "high"}, true},
      {"wrap: fits", Overflow::wrap, 30, {"Sonnet · $1.28 · 12m34s · high"}, {}, false},
      {"wrap: one piece moves down", Overflow::wrap, 23, {"Sonnet · $1.28 · 12m34s", "high"}, {}, false},
      {"wrap: two rows", Overflow::wrap, 14, {"Sonnet · $1.28", "12m34s · high"}, {}, false},
      {"wrap: three rows, then a drop", Overflow::wrap, 6, {"Sonnet", "$1.28", "12m34s"}, {"high"}, false},
      {"wrap: nothing fits, all but one", Overflow::wrap, 5, {"Sonn" + k_dots}, {"$1.28", "12m34s", "high"}, true},
      {"truncate: fits", Overflow::truncate, 30, {"Sonnet · $1.28 · 12m34s · high"}, {}, false},
      {"truncate: cut", Overflow::truncate, 20, {"Sonnet · $1.28 · 12" + k_dots}, {}, true},
      {"truncate: only the ellipsis", Overflow::truncate, 1, {k_dots}, {}, true},
      {"none: too wide as it is", Overflow::none, 10, {"Sonnet · $1.28 · 12m34s · high"}, {}, false},
  };
  for (const auto& c : cases) {
    FittedLine fitted = fit_line(session_line(), at(c.width, c.overflow));
    EXPECT_EQ(fitted.rows, c.rows) << c.what;
    EXPECT_EQ(fitted.dropped, c.dropped) << c.what;
    EXPECT_EQ(fitted.cut, c.cut) << c.what;
    // natural_width is the line's width as written, 30, whatever was dropped, cut or wrapped.
    EXPECT_EQ(fitted.natural_width, 30u) << c.what;
    // Overflow::none is the only mode that may leave a row wider than the width.
    if (c.overflow != Overflow::none) {
      for (const std::string& row : fitted.rows) EXPECT_LE(display_width(row), c.width) << c.what;
    }
  }
}

// Without a width, no overflow mode drops or wraps anything; only the separator rules still apply.
TEST(LayoutOverflow, UnknownWidthChangesNothingButSeparators) {
  for (Overflow overflow : {Overflow::drop, Overflow::wrap, Overflow::truncate, Overflow::none}) {
    FittedLine fitted = fit_line(session_line(), at(std::nullopt, overflow));
    EXPECT_EQ(fitted.rows, Rows{"Sonnet · $1.28 · 12m34s · high"});
    EXPECT_TRUE(fitted.dropped.empty());
  }
}

TEST(LayoutOverflow, DroppingMendsTheSeparators) {
  // The dropped piece sits between two kept ones: one separator stays.
  Items items{piece("A", 100), sep(), piece("B", 10), sep(" | "), piece("C", 100)};
  // The natural width is 9 cells. Width 5 drops B at priority 10, and of the run " · ", B, " | "
  // only the first separator remains, giving exactly 5 cells.
  FittedLine fitted = fit_line(items, at(5));
  EXPECT_EQ(fitted.rows, Rows{"A · C"});
  EXPECT_EQ(fitted.dropped, std::vector<std::string>{"B"});
}

TEST(LayoutOverflow, WrappedRowsStartWithoutBlanksAndKeepTheirLiteralText) {
  // Literal text goes with the piece after it; a row below starts at its text.
  Items items{piece("one"), text("  "), piece("two"), text(" ("), piece("three"), text(")")};
  // Each literal joins the piece after it, so " (" moves down with "three". The wrapped row loses
  // the leading blank and starts at "(", giving rows of 8 and 7 cells within the width of 9.
  FittedLine fitted = fit_line(items, at(9, Overflow::wrap));
  EXPECT_EQ(fitted.rows, (Rows{"one  two", "(three)"}));
  // Literal text stays when the pieces beside it go.
  items = {piece("one"), text(" "), piece("two"), text(" "), piece("three")};
  EXPECT_EQ(fit_line(items, at(9, Overflow::wrap)).rows, (Rows{"one two", "three"}));
  // With max_lines 1, "three" is dropped but the blank literal before it stays, leaving a trailing
  // blank in an 8-cell row.
  fitted = fit_line(items, at(9, Overflow::wrap, 1));
  EXPECT_EQ(fitted.rows, (Rows{"one two "}));
  EXPECT_EQ(fitted.dropped, std::vector<std::string>{"three"});
}

TEST(LayoutOverflow, CutStylesAreClosed) {
  // At width 4 the piece is cut to three cells plus the ellipsis. The reset is still written after
  // the cut, so the bold ends with the row.
  FittedLine fitted = fit_line({piece("\x1b[1mSonnet\x1b[0m")}, at(4));
  EXPECT_EQ(fitted.rows, Rows{"\x1b[1mSon" + k_dots + "\x1b[0m"});
  EXPECT_TRUE(fitted.cut);
}

// Everything after the last flex forms a right group. It is dropped or cut only after the left
// part has given way, even when its priority is lower. At 14, the left part "model · cost" (12
// cells) plus "branch" (6) is too wide, so cost goes and 11 cells leave 3 blanks. When even the
// group is too wide, truncate cuts the whole line from the left, and wrap puts the group alone on
// the first row.
TEST(LayoutRightGroup, StaysWholeAtTheRightEdgeWhileTheLeftGivesWay) {
  const struct {
    const char* what;
    Overflow overflow;
    std::size_t width;
    Rows rows;
    std::vector<std::string> dropped;
  } cases[] = {
      {"room for all", Overflow::drop, 20, {"model · cost  branch"}, {}},
      // cost goes before branch, though branch's priority is lower
      {"the left part drops first", Overflow::drop, 14, {"model   branch"}, {"cost"}},
      {"then the left part empties", Overflow::drop, 8, {"  branch"}, {"model", "cost"}},
      {"then the group is cut", Overflow::drop, 4, {"bra" + k_dots}, {"model", "cost"}},
      {"truncate cuts the left part", Overflow::truncate, 12, {"model" + k_dots + "branch"}, {}},
      {"truncate with the group too wide", Overflow::truncate, 5, {"mode" + k_dots}, {}},
      {"wrap moves the left part under", Overflow::wrap, 14, {"model   branch", "cost"}, {}},
      {"wrap leaves the group alone on top", Overflow::wrap, 8, {"  branch", "model", "cost"}, {}},
  };
  for (const auto& c : cases) {
    Items items{piece("model", 100), sep(), piece("cost", 100), flex(), piece("branch", 0)};
    FittedLine fitted = fit_line(items, at(c.width, c.overflow));
    EXPECT_EQ(fitted.rows, c.rows) << c.what;
    EXPECT_EQ(fitted.dropped, c.dropped) << c.what;
  }
}

TEST(LayoutRightGroup, IsEverythingAfterTheLastFlex) {
  // The last flex starts the group "c · d", 5 cells wide. In the left part, "a" and "b" share the
  // default priority, so the rightmost, "b", goes, and "a" plus the group fill 6 cells.
  Items items{piece("a"), flex(), piece("b"), flex(), piece("c", 10), sep(), piece("d", 10)};
  // "a" and "b" go before the group "c · d", whose priority is lower.
  FittedLine fitted = fit_line(items, at(6));
  EXPECT_EQ(fitted.rows, Rows{"ac · d"});
  EXPECT_EQ(fitted.dropped, std::vector<std::string>{"b"});
}

// Many pieces, most of which must go: a bisection over the drops, not one
// pass per piece.
TEST(LayoutOverflow, ManyPiecesFitQuickly) {
  // This builds 20,000 pieces with priorities 0 to 6, each followed by a separator, which makes a
  // line far wider than 80 cells.
  Items items;
  for (int i = 0; i < 20'000; ++i) {
    items.push_back(piece("p" + std::to_string(i), i % 7));
    items.push_back(sep());
  }
  // The dropping must still leave a well-filled row, landing between 71 and 80 cells.
  FittedLine fitted = fit_line(items, at(80));
  ASSERT_EQ(fitted.rows.size(), 1u);
  EXPECT_LE(display_width(fitted.rows[0]), 80u);
  EXPECT_GT(display_width(fitted.rows[0]), 70u);
  // Wrap stops at the default three rows and drops the rest.
  fitted = fit_line(items, at(80, Overflow::wrap));
  EXPECT_EQ(fitted.rows.size(), 3u);
}

}  // namespace
}  // namespace vexel
