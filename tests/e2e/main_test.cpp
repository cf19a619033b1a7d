// End-to-end: the built binary, run as Claude Code runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/fixtures.hpp"
#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

using test::RunOptions;
using test::RunResult;
using test::TempDir;

// Each test gets its own fresh home and project folders, so settings written by init or uninstall
// and any discovered configuration stay inside the test.
class VexelProcess : public ::testing::Test {
 protected:
  TempDir home;
  TempDir project;

  // emplace leaves a key the test already set unchanged, so a test's own HOME or NO_COLOR (as in
  // the colour test below, which sets NO_COLOR to empty) overrides these defaults.
  RunResult run(RunOptions options) {
    options.env.emplace("HOME", home.path().string());
    options.env.emplace("NO_COLOR", "1");
    return test::run_vexel(options);
  }

  // The session points the workspace at the project folder, which is where a vexel.toml written by
  // a test is discovered; the model name Sonnet gives $vexel.model something to show.
  std::string session() const {
    return R"({"workspace": {"current_dir": )" + test::json_string(project.path().string()) +
           R"(}, "model": {"display_name": "Sonnet"}})";
  }
};

// A configuration that repeats a huge template in many tokens: the templates
// read while rendering stop at 16 MiB, so the render takes a fraction of a
// second; the tokens beyond render nothing.
TEST_F(VexelProcess, TemplatesAreReadWithinTheWorkAllowance) {
  std::string format = "<";
  for (int i = 0; i < 90000; ++i) format += "($symbol)";  // 810,002 bytes, rendered as "<>"
  format += ">";
  // Each $vexel.model token reads the 810,002-byte template: 20 tokens take 16,200,040 bytes,
  // under the 16,777,216 allowance, while a 21st would reach 17,010,042, so only the first 20
  // render "<>" and the other 20 leave only their trailing space.
  std::string line, expected;
  for (int i = 0; i < 40; ++i) line += "$vexel.model ";
  for (int i = 0; i < 40; ++i) expected += i < 20 ? "<> " : " ";
  auto config = project.write("vexel.toml", "lines = ['" + line + "']\n[model]\nformat = '" + format + "'\n");
  // VEXEL_LOG is raised to warn so that the warning about the allowance reaches standard error.
  RunResult result =
      run({.args = {"--config", config.string()}, .stdin_text = session(), .env = {{"VEXEL_LOG", "warn"}}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected + "\n");
  EXPECT_NE(result.err.find("vexel: the configuration's templates take more than 16777216 bytes of work to render; "
                            "rendering nothing more of them"),
            std::string::npos)
      << result.err;
}

TEST_F(VexelProcess, VersionIsPrintedWithoutReadingStandardInput) {
  // A version flag answers even when it comes with a subcommand or another option; standard input
  // is kept open, so a run that tried to read it would not finish.
  for (auto args : {std::vector<std::string>{"-v"}, {"--version"}, {"--version", "explain"}, {"-v", "--config", "x"}}) {
    RunOptions options{.args = args, .keep_stdin_open = true};
    RunResult result = run(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "vexel 1.8.0\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(VexelProcess, BadSessionsFailWithStatusOneAndNothingOnStandardOutput) {
  struct Case {
    std::string input;
    std::string message;
  };
  // A bare line feed counts as empty input like no input at all; \xff is a byte that is not valid
  // UTF-8; an integer cwd is a type error.
  const Case cases[] = {
      {"", "vexel: failed to parse Claude Code session JSON: empty stdin: no Claude Code session JSON received"},
      {"\n", "vexel: failed to parse Claude Code session JSON: empty stdin: no Claude Code session JSON received"},
      {"{\"a\": \"\xff\"}", "vexel: failed to parse Claude Code session JSON: stream did not contain valid UTF-8"},
      {"{\"cwd\": 1}", "vexel: failed to parse Claude Code session JSON: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    RunResult result = run({.stdin_text = c.input});
    EXPECT_EQ(result.status, 1) << c.input;
    EXPECT_EQ(result.out, "");
    // The message is searched after the log prefix " ERROR vexel: ", not at the start of standard
    // error.
    EXPECT_NE(result.err.find(" ERROR vexel: " + c.message), std::string::npos) << result.err;
  }
}

TEST_F(VexelProcess, ValidSessionWithoutConfigurationPrintsNothing) {
  RunResult result = run({.stdin_text = session()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(VexelProcess, PrintsTheLinesThatRenderJoinedByLineFeeds) {
  // The empty line and the line with only an unknown variable render to nothing and are dropped
  // rather than printed as blank lines, so only two lines are printed.
  project.write("vexel.toml", "lines = ['[a](bold red)', '', '$vexel.unknown', 'b c']");
  RunResult result = run({.stdin_text = session()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\x1b[1;31ma\x1b[0m\nb c\n");
  EXPECT_EQ(result.err, "");

  // When no line renders, not even a line feed is printed.
  project.write("vexel.toml", "lines = ['', '$vexel.unknown']");
  EXPECT_EQ(run({.stdin_text = session()}).out, "");
}

TEST_F(VexelProcess, TextFromTheSessionCarriesNoControlCharacters) {
  // Every text field a module shows, each with an escape, a C1 control and a line break in it
  // (the repository shows two).
  const std::string dirty = R"(\u001b[31mx\u0085y\nz)";
  std::string document = R"({"cwd": "D", "session_id": "D", "transcript_path": "D", "version": "D",
      "model": {"id": "D", "display_name": "D"},
      "workspace": {"current_dir": "D", "project_dir": "D", "repo": {"owner": "D", "name": "D"}},
      "output_style": {"name": "D"}, "vim": {"mode": "D"}, "agent": {"name": "D"}, "effort": {"level": "D"},
      "session_name": "D", "worktree": {"name": "D"}, "pr": {"number": 1, "review_state": "D"},
      "prompt_cache": {"warm": false, "ttl": "D"}})";
  // Each "D" between quotes is replaced by the escaped text, keeping the quotes; the loop ends
  // because the replacement holds no quoted "D" of its own.
  for (std::size_t at; (at = document.find("\"D\"")) != std::string::npos;) document.replace(at + 1, 1, dirty);
  project.write("config/vexel.toml",
                "lines = ['$vexel.cwd $vexel.session_id $vexel.transcript_path $vexel.model $vexel.model.id "
                "$vexel.workspace.current_dir $vexel.workspace.project_dir $vexel.output_style $vexel.vim "
                "$vexel.agent $vexel.effort $vexel.session_name $vexel.worktree $vexel.repo $vexel.pr "
                "$vexel.prompt_cache']\n"
                "pr.format = '{state}'\nrepo.format = '{owner} {name}'\nprompt_cache.format = '{ttl}'");
  RunResult result =
      run({.args = {"--config", (project.path() / "config/vexel.toml").string()}, .stdin_text = document});
  EXPECT_EQ(result.status, 0) << result.err;
  // The escape byte, the C1 control and the line break are removed from each field, leaving
  // "[31mxyz"; 16 tokens, with the repository showing owner and name, give 17 fields.
  std::string field = "[31mxyz";
  std::string expected = field;
  for (int i = 0; i < 16; ++i) expected += " " + field;
  EXPECT_EQ(result.out, expected + "\n");
}

TEST_F(VexelProcess, OnlyTheExactNameVexelTomlIsReadAsADedicatedFile) {
  // The same [model] style = 1 that is malformed in a dedicated file (see the test after next)
  // does not fail here, and lines come from the [vexel] table: a name that differs only in case is
  // read in the starship-style layout.
  auto upper = project.write("Vexel.toml", "[vexel]\nlines = ['starship-style']\n[model]\nstyle = 1");
  EXPECT_EQ(run({.args = {"--config", upper.string()}, .stdin_text = session()}).out, "starship-style\n");
  auto exact = project.write("sub/vexel.toml", "lines = ['dedicated']");
  EXPECT_EQ(run({.args = {"--config", exact.string()}, .stdin_text = session()}).out, "dedicated\n");
}

// A --config path that is not Unicode (bytes that are not UTF-8; on Windows
// UTF-16 with a lone surrogate) is no choice the program can read: the
// configuration is discovered instead.
TEST_F(VexelProcess, AConfigPathThatIsNotUnicodeFallsBackToDiscovery) {
  project.write("vexel.toml", "lines = ['discovered']");
  // \xff alone is not UTF-8, so the path is ignored and the project's vexel.toml is found by
  // discovery.
  RunResult result = run({.args = {"--config", "\xff.toml"}, .stdin_text = session()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "discovered\n");
}

TEST_F(VexelProcess, ExplicitConfigThatCannotLoadFailsAfterTheSessionCheck) {
  std::string missing = (project.path() / "missing.toml").string();
  RunResult result = run({.args = {"--config", missing}, .stdin_text = session()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("vexel: failed to load config: cannot read config file " + missing + ": "),
            std::string::npos)
      << result.err;

  // An empty path is a file that cannot be read, like any other.
  for (const auto& args : {std::vector<std::string>{"--config", ""}, {"--config="}}) {
    RunResult empty = run({.args = args, .stdin_text = session()});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_NE(empty.err.find("vexel: failed to load config: cannot read config file : "), std::string::npos)
        << empty.err;
  }

  // The session is checked first: with a bad session, the config that cannot load is never
  // reported.
  RunResult bad_session = run({.args = {"--config", missing}, .stdin_text = "{"});
  EXPECT_EQ(bad_session.status, 1);
  EXPECT_NE(bad_session.err.find("failed to parse Claude Code session JSON"), std::string::npos);
  EXPECT_EQ(bad_session.err.find("failed to load config"), std::string::npos);

  auto malformed = project.write("vexel.toml", "[model]\nstyle = 1");
  RunResult bad_config = run({.args = {"--config", malformed.string()}, .stdin_text = session()});
  EXPECT_EQ(bad_config.status, 1);
  EXPECT_NE(bad_config.err.find("vexel: failed to load config: malformed TOML in " + malformed.string()),
            std::string::npos);
}

TEST_F(VexelProcess, UsageErrorsAndHelp) {
  RunResult bad = run({.args = {"--bogus"}});
  // Usage errors end with status 2, set apart from the status 1 of run-time failures.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("error: unexpected argument '--bogus' found"), std::string::npos);

  RunResult help = run({.args = {"help"}});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 only matches at the start, so this checks that help begins with this
  // line.
  EXPECT_EQ(help.out.rfind("Claude Code statusline renderer\n", 0), 0u);
  EXPECT_EQ(help.err, "");
}

// Arguments, names and file contents echoed in a report or a diagnostic show
// their control characters and stray bytes as escapes: every line is whole,
// valid UTF-8 and acts on no terminal.
TEST_F(VexelProcess, EchoedInputNeverActsOnTheTerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string settings;  // written as the home folder's settings.json
    std::string shown;     // in standard output or standard error
  };
  const Case cases[] = {
      {{"preset", "x\x1b]0;pwned\a\x1b[2J"}, "", R"(invalid value 'x\x1b]0;pwned\x07\x1b[2J')"},
      {{"init", "--preset=\xe2\x80\xae"}, "", R"(invalid value '\u{202e}')"},
      {{"\x7f\xc2\x9b"}, "", R"(unrecognized subcommand '\x7f\u{9b}')"},
      {{"init"}, R"({"statusLine": {"type": "command", "command": "a\u007f\u001b[2Jb"}})", R"(runs "a\x7f\u001b[2Jb")"},
      // A character cut short by the JSON reader's own message.
      {{"init"}, "\xCC\x81{}", R"(last read: '\xcc')"},
      {{"uninstall"}, "{\"statusLine\": 1, \"\x1b\": }", "Could not parse "},
  };
  // The settings folder is removed before each case so that one case's settings.json cannot leak
  // into the next.
  for (const auto& c : cases) {
    std::filesystem::remove_all(home.path() / ".claude");
    if (!c.settings.empty()) home.write(".claude/settings.json", c.settings);
    RunResult result = run({.args = c.args, .env = {{"VEXEL_LOG", "warn"}}});
    const std::string all = result.out + result.err;
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    EXPECT_TRUE(is_valid_utf8(all)) << all;
    // A byte whose top three bits are clear is 0x00 to 0x1F, a C0 control; only the line feed is
    // allowed, and DEL (0x7F) is refused as well.
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](char ch) {
      return (ch != '\n' && (ch & 0xE0) == 0) || ch == 0x7F;
    })) << all;
  }
}

// A reader of standard output that went away ends every path with status 1
// and no word (SIGPIPE would end it with 141 on some paths and not others).
TEST_F(VexelProcess, AClosedStandardOutputEndsWithStatusOneQuietly) {
  project.write("vexel.toml", "lines = ['[a](bold red)']");
  // statusLine 1 is what uninstall removes, so the file left behind shows whether uninstall did
  // its work.
  auto settings = home.write(".claude/settings.json", R"({"statusLine": 1, "a": 2})");
  // The empty argument list is a plain render; the others cover version, explain, help and
  // uninstall.
  const std::vector<std::string> runs[] = {{}, {"--version"}, {"explain"}, {"help"}, {"uninstall"}};
  for (const auto& args : runs) {
    RunResult result = run({.args = args, .stdin_text = session(), .stdout_reader_gone = true});
    EXPECT_EQ(result.status, 1) << (args.empty() ? "render" : args[0]);
    EXPECT_EQ(result.err, "") << (args.empty() ? "render" : args[0]);
  }
  // uninstall still took every step, though nobody read its report.
  EXPECT_EQ(test::read_text(settings), "{\n  \"a\": 2\n}\n");
}

// Any other failed write is reported on one line, with status 1.
TEST_F(VexelProcess, AFailedWriteToStandardOutputIsAnError) {
  // Every write to /dev/full fails with "No space left on device", which is an error other than a
  // reader that went away.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  project.write("vexel.toml", "lines = ['[a](bold red)']");
  for (auto args : {std::vector<std::string>{}, {"--version"}}) {
    RunResult result = run({.args = args, .stdin_text = session(), .stdout_file = "/dev/full"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(" ERROR vexel: vexel: failed to write to standard output: No space left on device\n"),
              std::string::npos)
        << result.err;
    // A single line feed in standard error means the failure is reported once, on one line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// No standard input at all, or the null device, is an empty one; a file
// holding the session is read as a pipe is.
TEST_F(VexelProcess, AClosedOrNullStandardInputIsAnEmptyOne) {
  // killed stays false when the run ends by itself, so these inputs read as empty rather than
  // being waited on.
  for (const RunOptions& options : {RunOptions{.no_stdin = true}, RunOptions{.stdin_file = test::k_null_device}}) {
    RunResult result = run(options);
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("empty stdin: no Claude Code session JSON received"), std::string::npos) << result.err;
  }
  project.write("vexel.toml", "lines = ['$vexel.model']");
  // home.write returns the path of the file it wrote, which then serves as standard input.
  RunResult from_file = run({.stdin_file = home.write("session.json", session())});
  EXPECT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out, "Sonnet\n");
}

TEST_F(VexelProcess, StandardInputThatIsNeverClosedDoesNotHang) {
  // A complete document is rendered without waiting for end of input; a partial one is a parse
  // error and no input is empty stdin, both without hanging.
  RunResult complete = run({.stdin_text = session(), .keep_stdin_open = true});
  EXPECT_FALSE(complete.killed);
  EXPECT_EQ(complete.status, 0);

  RunResult partial = run({.stdin_text = "{\"model\": {", .keep_stdin_open = true});
  EXPECT_FALSE(partial.killed);
  EXPECT_EQ(partial.status, 1);
  EXPECT_NE(partial.err.find("failed to parse Claude Code session JSON"), std::string::npos);

  RunResult nothing = run({.keep_stdin_open = true});
  EXPECT_FALSE(nothing.killed);
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("empty stdin"), std::string::npos);
}

// A session document is read up to its bound and no further: a huge one, or
// an endless device, is the session error at once, without the memory.
TEST_F(VexelProcess, StandardInputBeyondTheSessionBoundIsRefused) {
  project.write("vexel.toml", "lines = ['ok']");
  const std::string frame =
      R"({"workspace": {"current_dir": )" + test::json_string(project.path().string()) + R"(}, "x": ")";
  // document(size) is exactly size bytes long: the frame, then filler x's, then the two closing
  // bytes "}, so 4 << 20 gives a document of 4,194,304 bytes.
  auto document = [&](std::size_t size) { return frame + std::string(size - frame.size() - 2, 'x') + "\"}"; };
  // A document of exactly 4,194,304 bytes is still accepted; one byte more is refused.
  RunResult at_bound = run({.stdin_text = document(4 << 20)});
  EXPECT_EQ(at_bound.status, 0) << at_bound.err;
  EXPECT_EQ(at_bound.out, "ok\n");

  const std::string refused =
      " ERROR vexel: vexel: failed to parse Claude Code session JSON: stdin holds more than 4194304 bytes (4 MiB), "
      "the limit for a session document\n";
  RunResult over = run({.stdin_text = document((4 << 20) + 1)});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.out, "");
  EXPECT_NE(over.err.find(refused), std::string::npos) << over.err;

  // /dev/zero never ends; killed false shows that reading stops at the bound instead of running
  // until the harness gives up.
  RunResult zeros = run({.stdin_file = "/dev/zero"});
  EXPECT_FALSE(zeros.killed);
  EXPECT_EQ(zeros.status, 1);
  EXPECT_NE(zeros.err.find(refused), std::string::npos) << zeros.err;
}

TEST_F(VexelProcess, LogFilterAndColourComeFromTheEnvironment) {
  // debug shows the note that no config was found; with NO_COLOR set no escape byte appears.
  RunResult traced = run({.stdin_text = session(), .env = {{"VEXEL_LOG", "debug"}, {"NO_COLOR", "1"}}});
  EXPECT_EQ(traced.status, 0);
  EXPECT_NE(traced.err.find("DEBUG vexel::config: no config file found; using default VexelConfig"), std::string::npos)
      << traced.err;
  EXPECT_EQ(traced.err.find('\x1b'), std::string::npos);

  // An empty NO_COLOR does not turn colour off, so the error for empty input is coloured red.
  RunResult coloured = run({.stdin_text = "", .env = {{"NO_COLOR", ""}}});
  EXPECT_NE(coloured.err.find("\x1b[31mERROR"), std::string::npos);

  // A filter that cannot be parsed does not stop the render: status stays 0 and the complaint
  // names the bad value.
  RunResult invalid = run({.stdin_text = session(), .env = {{"VEXEL_LOG", "vexel=loud"}}});
  EXPECT_EQ(invalid.status, 0);
  EXPECT_NE(invalid.err.find("loud"), std::string::npos);
}

TEST_F(VexelProcess, RendersNativeModulesOverSeveralLinesByteForByte) {
  // The settings sit under [vexel] in starship.toml, and $line_break splits the format into three
  // lines.
  project.write("starship.toml", R"toml(
[vexel]
format = "$vexel.model [|](dimmed) $vexel.cost$line_break$vexel.agent$line_break$vexel.context_bar $vexel.version"

[vexel.model]
sonnet_style = "bold blue"

[vexel.cost]
currency_symbol = "€"
conversion_rate = 0.5
warn_threshold = 1
warn_style = "yellow"

[vexel.context_bar]
width = 4
format = "[$value]($style)"
style = "green"
)toml");
  std::string context = R"({"workspace": {"current_dir": )" + test::json_string(project.path().string()) + R"(},
      "model": {"id": "claude-sonnet-4-6", "display_name": "Sonnet"},
      "cost": {"total_cost_usd": 2.5}, "context_window": {"used_percentage": 60.0}})";
  // Cost 2.5 at rate 0.5 is €1.25, at least warn_threshold 1, so it takes the yellow (33) warn
  // style; 60% of a width-4 bar fills two cells, and the Sonnet model takes its bold blue (1;34)
  // style.
  RunResult result = run({.stdin_text = context});
  EXPECT_EQ(result.status, 0);
  // The agent line is dropped: the session has no agent.
  EXPECT_EQ(result.out,
            "\x1b[1;34mSonnet\x1b[0m \x1b[2m|\x1b[0m \x1b[33m€1.25\x1b[0m\n"
            "\x1b[32m██░░ 60%\x1b[0m 1.8.0\n");
  EXPECT_EQ(result.err, "");

  // Raising the log level changes only standard error: the dropped agent line is explained by a
  // warning.
  RunResult warned = run({.stdin_text = context, .env = {{"VEXEL_LOG", "warn"}}});
  EXPECT_EQ(warned.out, result.out);
  EXPECT_NE(warned.err.find("WARN vexel::modules::agent: vexel.agent: name absent from context"), std::string::npos)
      << warned.err;
}

TEST_F(VexelProcess, RendersTheExampleConfigurationOnTheExampleSession) {
  // VEXEL_SOURCE_DIR is the source tree, so the example files are read from where they live in the
  // repository.
  std::string session = test::read_text(std::filesystem::path(VEXEL_SOURCE_DIR) / "examples/session.json");
  ASSERT_FALSE(session.empty());
  RunResult result =
      run({.args = {"--config", std::string(VEXEL_SOURCE_DIR) + "/examples/everyday.toml"}, .stdin_text = session});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Two line feeds mean the example configuration renders two lines on the example session.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
  EXPECT_NE(result.out.find("Sonnet"), std::string::npos) << result.out;
  // The example output is styled, so at least one escape byte is expected.
  EXPECT_NE(result.out.find('\x1b'), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vexel
