/*
 * Checks that the agent module shows the session's agent name, bare by default or styled through a
 * format.
 */
#include "modules/agent.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexel
