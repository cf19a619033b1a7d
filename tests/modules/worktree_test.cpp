/*
 * Checks render_worktree: it shows the session's worktree object when present and otherwise takes
 * workspace.git_worktree as the name, with {name}, {branch}, {original_branch} and {path}
 * placeholders.
 */
#include "modules/worktree.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(WorktreeModule, ShowsTheWorktreeElseTheWorkspaceWorktreeName) {
  Context started = session(R"({"worktree": {"name": "fix-1", "path": "/r/.wt/fix-1", "branch": "fix/1",
      "original_cwd": "/r", "original_branch": "main"}, "workspace": {"git_worktree": "other"}})");
  EXPECT_EQ(render_worktree(started, {}), "fix-1");
  EXPECT_EQ(render_worktree(started, config("[vexel.worktree]\nsymbol = 'wt '\nstyle = 'bold'\n"
                                            "format = '{name} {branch} {original_branch} {path}'")),
            "\x1b[1mwt fix-1 fix/1 main /r/.wt/fix-1\x1b[0m");
  Context opened = session(R"({"workspace": {"git_worktree": "feature-x"}})");
  // Only a name comes from the workspace fallback, so {branch} is empty: 'feature-x ()'.
  EXPECT_EQ(render_worktree(opened, config("[vexel.worktree]\nformat = '{name} ({branch})'")), "feature-x ()");
  EXPECT_EQ(render_worktree(started, config("[vexel.worktree]\ndisabled = true")), std::nullopt);
  // ' {branch} ' renders to two spaces, which counts as nothing.
  EXPECT_EQ(render_worktree(opened, config("[vexel.worktree]\nformat = ' {branch} '")), std::nullopt)
      << "a text that is only white space is nothing";

  log::Capture capture;
  // A worktree with a branch but no name, and no workspace fallback, yields nothing and logs the
  // missing name at debug level.
  EXPECT_EQ(render_worktree(session(R"({"worktree": {"branch": "b"}, "workspace": {}})"), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.worktree: worktree name absent from context"});
}

}  // namespace
}  // namespace vexel
