#include "modules/agent.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(AgentModule, ShowsTheName) {
  Context code = session(R"({"agent": {"name": "code"}})");
  EXPECT_EQ(render_agent(code, {}), "code");
  EXPECT_EQ(render_agent(code, config("[vexel.agent]\nstyle = 'cyan'\nformat = '[$value]($style)!'")),
            "\x1b[36mcode\x1b[0m!");
}

TEST(AgentModule, AbsentNameWarnsBeforeAnyFormat) {
  log::Capture capture;
  EXPECT_EQ(render_agent(session("{}"), config("[vexel.agent]\nformat = 'agent: ($value)'")), std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::warn);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::agent");
  EXPECT_EQ(capture.events()[0].message, "vexel.agent: name absent from context");
}

}  // namespace
}  // namespace vexel
