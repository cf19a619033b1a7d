/*
 * Checks the five session modules reached by name through render_native_module: each shows one
 * text from the session, except vexel.version, which shows the program's own version, and all five
 * read the single [vexel.session] table for style, symbol, format and disabled.
 */
#include "modules/session.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "modules/registry.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

// The session's own version field differs from the expected program version, so a module that read
// it would fail the version case.
const char* const k_session = R"({"cwd": "/home/user/projects/myproject", "session_id": "a1b2",
    "transcript_path": "/home/user/.claude/projects/myproject/transcript.jsonl", "version": "2.0.31",
    "output_style": {"name": "default"}, "workspace": {"current_dir": "/w"}})";

TEST(SessionModules, ShowTheSessionTextsAndTheProgramVersion) {
  Context context = session(k_session);
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {"vexel.cwd", "/home/user/projects/myproject"},
      {"vexel.session_id", "a1b2"},
      {"vexel.transcript_path", "/home/user/.claude/projects/myproject/transcript.jsonl"},
      {"vexel.output_style", "default"},
      {"vexel.version", "1.8.0"},  // never the Claude Code version of the session
  };
  VexelConfig styled = config("[vexel.session]\nstyle = 'blue'\nsymbol = '> '");
  for (const auto& c : cases) {
    EXPECT_EQ(render_native_module(c.name, context, {}), c.expected) << c.name;
    // Style blue opens with ESC[34m and the symbol '> ' goes before the value, the same for all
    // five names.
    EXPECT_EQ(render_native_module(c.name, context, styled), "\x1b[34m> " + std::string(c.expected) + "\x1b[0m");
  }
  // The version needs nothing from the session: an empty one still gives v1.8.0 through the $value
  // format.
  EXPECT_EQ(render_version(session("{}"), config("[vexel.session]\nformat = 'v$value'")), "v1.8.0");
}

TEST(SessionModules, OneTableDisablesAllFive) {
  log::Capture capture;
  Context context = session(k_session);
  VexelConfig disabled = config("[vexel.session]\ndisabled = true");
  for (auto name : {"vexel.cwd", "vexel.session_id", "vexel.transcript_path", "vexel.output_style", "vexel.version"}) {
    EXPECT_EQ(render_native_module(name, context, disabled), std::nullopt) << name;
  }
  // The session table does not reach other native modules, and disabling logs nothing.
  EXPECT_EQ(render_native_module("vexel.workspace.current_dir", context, disabled), "/w");
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
