/*
 * Checks that the effort module styles the session's effort level by matching it, ignoring case
 * and only as a whole word, against per-level style keys, falling back to the table's style, and
 * that with no configuration it prints the level bare.
 */
#include "modules/effort.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(EffortModule, PicksTheLevelStyleByWholeWordIgnoringCase) {
  VexelConfig styled = config(R"(
[vexel.effort]
style = "white"
low_style = "green"
high_style = "red"
xhigh_style = "purple"
)");
  struct Case {
    std::string_view level;
    std::string_view expected;
  };
  // A leading space or an extra word breaks the whole-word match, so those levels take the table's
  // white style (code 37), not high_style.
  const Case cases[] = {
      {"high", "\x1b[31mhigh\x1b[0m"},   {"High", "\x1b[31mHigh\x1b[0m"},           {"XHigh", "\x1b[35mXHigh\x1b[0m"},
      {"low", "\x1b[32mlow\x1b[0m"},     {"medium", "\x1b[37mmedium\x1b[0m"},  // no medium_style: the table's style
      {" high", "\x1b[37m high\x1b[0m"}, {"very high", "\x1b[37mvery high\x1b[0m"},
  };
  for (const auto& c : cases) {
    Context context = session(R"({"effort": {"level": ")" + std::string(c.level) + R"("}})");
    EXPECT_EQ(render_effort(context, styled), c.expected) << c.level;
    EXPECT_EQ(render_effort(context, {}), c.level);
  }
}

}  // namespace
}  // namespace vexel
