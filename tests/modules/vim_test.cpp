#include "modules/vim.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(VimModule, ShowsTheModeInTheTableStyleOnly) {
  Context insert = session(R"({"vim": {"mode": "INSERT"}})");
  EXPECT_EQ(render_vim(insert, {}), "INSERT");
  EXPECT_EQ(render_vim(insert, config("[vexel.vim]\ninsert_style = 'red'")), "INSERT");
  EXPECT_EQ(render_vim(insert, config("[vexel.vim]\ninsert_style = 'red'\nstyle = 'bold'\nsymbol = 'V '")),
            "\x1b[1mV INSERT\x1b[0m");
}

TEST(VimModule, AbsentModeWarns) {
  log::Capture capture;
  EXPECT_EQ(render_vim(session(R"({"vim": {}})"), {}), std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::warn);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::vim");
  EXPECT_EQ(capture.events()[0].message, "vexel.vim: mode absent from context");
}

}  // namespace
}  // namespace vexel
