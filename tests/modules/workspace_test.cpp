/*
 * Checks render_workspace_project_dir: the project directory is shown exactly as received inside a
 * $value format, and disabled yields nothing.
 */
#include "modules/workspace.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(WorkspaceModules, ShowEachDirectoryAsReceived) {
  // The JSON escapes decode to single backslashes, which the module keeps as they are.
  Context context = session(R"({"workspace": {"project_dir": "C:\\Users\\me\\proj"}})");
  EXPECT_EQ(render_workspace_project_dir(context, {}), "C:\\Users\\me\\proj");
  EXPECT_EQ(render_workspace_project_dir(context, config("[vexel.workspace]\nformat = 'in $value'")),
            "in C:\\Users\\me\\proj");
  EXPECT_EQ(render_workspace_project_dir(context, config("[vexel.workspace]\ndisabled = true")), std::nullopt);
}

}  // namespace
}  // namespace vexel
