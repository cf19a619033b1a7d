/*
 * Checks render_session_name: the session's name is shown as given, through the module's format,
 * style and disabled switch, and a missing name yields nothing with one debug message.
 */
#include "modules/session_name.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(SessionNameModule, ShowsTheName) {
  Context context = session(R"({"session_name": "refactor {name}"})");
  EXPECT_EQ(render_session_name(context, {}), "refactor {name}");
  // The inserted name keeps its own braces, so '« {name} »' becomes '« refactor {name} »' and
  // substituted text is not expanded again; italic wraps it in ESC[3m and ESC[0m.
  EXPECT_EQ(render_session_name(context, config("[vexel.session_name]\nformat = '« {name} »'\nstyle = 'italic'")),
            "\x1b[3m« refactor {name} »\x1b[0m");
  EXPECT_EQ(render_session_name(context, config("[vexel.session_name]\ndisabled = true")), std::nullopt);

  log::Capture capture;
  EXPECT_EQ(render_session_name(session("{}"), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.session_name: session_name absent from context"});
}

}  // namespace
}  // namespace vexel
