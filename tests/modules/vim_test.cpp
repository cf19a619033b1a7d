/*
 * Checks render_vim: the mode shows as received, and only the table's style and symbol apply, so
 * insert_style red leaves INSERT unstyled.
 */
#include "modules/vim.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexel
