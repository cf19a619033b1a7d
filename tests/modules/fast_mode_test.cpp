/*
 * Checks that the fast-mode module renders its mark only while the session's flag is true,
 * prefixes a configured symbol and applies a style, and renders nothing when disabled or off,
 * logging a debug note only when the flag is missing.
 */
#include "modules/fast_mode.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(FastModeModule, ShowsItsMarkOnlyWhileOn) {
  Context on = session(R"({"fast_mode": true})");
  EXPECT_EQ(render_fast_mode(on, {}), "fast");
  EXPECT_EQ(render_fast_mode(on, config("[vexel.fast_mode]\nsymbol = '⚡ '\nstyle = 'yellow'")),
            "\x1b[33m⚡ fast\x1b[0m");
  EXPECT_EQ(render_fast_mode(on, config("[vexel.fast_mode]\ndisabled = true")), std::nullopt);
  EXPECT_EQ(render_fast_mode(session(R"({"fast_mode": false})"), {}), std::nullopt);

  log::Capture capture;
  EXPECT_EQ(render_fast_mode(session("{}"), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.fast_mode: fast_mode absent from context"});
}

}  // namespace
}  // namespace vexel
