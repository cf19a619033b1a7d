#include "modules/workspace.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(WorkspaceModules, ShowEachDirectoryAsReceived) {
  log::Capture capture;
  Context context = session(R"({"workspace": {"project_dir": "C:\\Users\\me\\proj"}})");
  EXPECT_EQ(render_workspace_project_dir(context, {}), "C:\\Users\\me\\proj");
  EXPECT_EQ(render_workspace_project_dir(context, config("[vexel.workspace]\nformat = 'in $value'")),
            "in C:\\Users\\me\\proj");
  EXPECT_EQ(render_workspace_current_dir(context, {}), std::nullopt);
  EXPECT_EQ(render_workspace_current_dir(session("{}"), {}), std::nullopt);
  EXPECT_EQ(render_workspace_project_dir(context, config("[vexel.workspace]\ndisabled = true")), std::nullopt);

  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{"vexel.workspace.current_dir: field absent from context",
                                      "vexel.workspace.current_dir: field absent from context"}));
  for (const auto& event : capture.events()) EXPECT_EQ(event.target, "vexel::modules::workspace");
}

}  // namespace
}  // namespace vexel
