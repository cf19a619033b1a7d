/*
 * Checks render_thinking, which shows its mark only while thinking.enabled is true, and tells an
 * explicit false apart from a missing flag.
 */
#include "modules/thinking.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(ThinkingModule, ShowsItsMarkOnlyWhileOn) {
  Context on = session(R"({"thinking": {"enabled": true}})");
  EXPECT_EQ(render_thinking(on, {}), "thinking");
  // With an empty format only the symbol remains, styled purple with ESC[35m; with symbol and
  // format both empty there is nothing to show.
  EXPECT_EQ(render_thinking(on, config("[vexel.thinking]\nsymbol = '✻'\nformat = ''\nstyle = 'purple'")),
            "\x1b[35m✻\x1b[0m");
  EXPECT_EQ(render_thinking(on, config("[vexel.thinking]\nsymbol = ''\nformat = ''")), std::nullopt);
  EXPECT_EQ(render_thinking(on, config("[vexel.thinking]\ndisabled = true")), std::nullopt);

  log::Capture capture;
  EXPECT_EQ(render_thinking(session(R"({"thinking": {"enabled": false}})"), {}), std::nullopt);
  EXPECT_TRUE(capture.events().empty()) << "off is a value, not an absence";
  // An empty thinking object lacks enabled, which counts as absent and is logged, unlike an
  // explicit false.
  EXPECT_EQ(render_thinking(session(R"({"thinking": {}})"), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.thinking: thinking.enabled absent from context"});
}

}  // namespace
}  // namespace vexel
