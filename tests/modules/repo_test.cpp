/*
 * Checks render_repo on session contexts: by default it joins owner and name with a slash, a
 * format can add {host}, a symbol goes in front, a name alone still shows, and disabled yields
 * nothing.
 */
#include "modules/repo.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

TEST(RepoModule, ShowsOwnerAndNameAndEachPlaceholder) {
  Context context = session(R"({"workspace": {"repo": {"host": "github.com", "owner": "acme", "name": "vexel"}}})");
  EXPECT_EQ(render_repo(context, {}), "acme/vexel");
  EXPECT_EQ(render_repo(context, config("[vexel.repo]\nformat = '{host}:{owner}/{name}'\nsymbol = '@'")),
            "@github.com:acme/vexel");
  EXPECT_EQ(render_repo(session(R"({"workspace": {"repo": {"name": "solo"}}})"), {}), "solo");
  EXPECT_EQ(render_repo(context, config("[vexel.repo]\ndisabled = true")), std::nullopt);

  log::Capture capture;
  // An owner without a name is not enough: the missing name yields nothing and one debug message.
  EXPECT_EQ(render_repo(session(R"({"workspace": {"repo": {"owner": "acme"}}})"), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.repo: workspace.repo.name absent from context"});
}

}  // namespace
}  // namespace vexel
