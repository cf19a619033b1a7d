/*
 * Tests the pull-request module, which renders the session's PR number, optionally through a
 * format with {number}, {state} and {url} placeholders, styles it by review state and can wrap it
 * in a terminal hyperlink. A missing or non-numeric number renders nothing with a debug note.
 */
#include "modules/pr.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

const Context k_pr = session(R"({"pr": {"number": 123, "url": "https://github.com/acme/vexel/pull/123",
                                       "review_state": "changes_requested"}})");

TEST(PrModule, ShowsTheNumberAndEachPlaceholder) {
  EXPECT_EQ(render_pr(k_pr, {}), "#123");
  // Unknown placeholders such as {other} stay as written, and the symbol is prefixed to the filled
  // format.
  EXPECT_EQ(render_pr(k_pr, config("[vexel.pr]\nsymbol = 'PR '\nformat = '{number} {state} {url} {other}'")),
            "PR 123 changes_requested https://github.com/acme/vexel/pull/123 {other}");
  // A value is never read again for placeholders.
  EXPECT_EQ(render_pr(session(R"({"pr": {"number": 5, "review_state": "{url}", "url": "u"}})"),
                      config("[vexel.pr]\nformat = '{state}'")),
            "{url}");
  EXPECT_EQ(render_pr(k_pr, config("[vexel.pr]\ndisabled = true")), std::nullopt);
}

TEST(PrModule, WithoutANumberShowsNothingWithADebugNote) {
  // The number must be an integer: a string "7" counts as absent, just like a missing pr object or
  // a pr with only a url.
  for (const char* document : {R"({})", R"({"pr": {"url": "https://x.test/1"}})", R"({"pr": {"number": "7"}})"}) {
    log::Capture capture;
    EXPECT_EQ(render_pr(session(document), {}), std::nullopt) << document;
    EXPECT_EQ(capture.messages(log::Level::debug).back(), "vexel.pr: pr.number absent from context") << document;
  }
}

TEST(PrModule, StylesByReviewStateElseByTheTableStyle) {
  VexelConfig styled = config(R"(
[vexel.pr]
style = "blue"
state_styles = { approved = "green", changes_requested = "red" }
)");
  EXPECT_EQ(render_pr(k_pr, styled), "\x1b[31m#123\x1b[0m");
  // State keys match case-sensitively, so APPROVED misses the approved key and takes the table's
  // blue.
  EXPECT_EQ(render_pr(session(R"({"pr": {"number": 1, "review_state": "APPROVED"}})"), styled), "\x1b[34m#1\x1b[0m")
      << "states are matched as sent";
  EXPECT_EQ(render_pr(session(R"({"pr": {"number": 1}})"), styled), "\x1b[34m#1\x1b[0m");
}

TEST(PrModule, LinksOnlyToAnHttpsAddressFitForATerminal) {
  VexelConfig linked = config("[vexel.pr]\nhyperlink = true\nstyle = 'bold'");
  EXPECT_EQ(render_pr(k_pr, linked),
            "\x1b]8;;https://github.com/acme/vexel/pull/123\x1b\\\x1b[1m#123\x1b[0m\x1b]8;;\x1b\\");
  EXPECT_EQ(render_pr(k_pr, config("[vexel.pr]\nhyperlink = false")), "#123");

  const std::string too_long = "https://x.test/" + std::string(2048, 'a');
  // Non-https schemes, embedded escape or control characters, spaces, an empty host and an
  // overlong URL are all refused; each still renders the styled number, only without a link.
  for (const std::string& url :
       {std::string("http://x.test/1"), std::string("javascript:alert(1)"), std::string("https://x.test/\x1b]8;;evil"),
        std::string("https://x.test/a b"), std::string("https://x.test/\xc2\x9b"), std::string("https://"), too_long}) {
    Context context;
    context.pr = PullRequest{.number = 9, .url = url, .review_state = {}};
    EXPECT_EQ(render_pr(context, linked), "\x1b[1m#9\x1b[0m") << url;
  }
  Context upper;
  // The scheme check ignores case.
  upper.pr = PullRequest{.number = 9, .url = "HTTPS://x.test/9", .review_state = {}};
  EXPECT_EQ(render_pr(upper, linked), "\x1b]8;;HTTPS://x.test/9\x1b\\\x1b[1m#9\x1b[0m\x1b]8;;\x1b\\");
}

}  // namespace
}  // namespace vexel
