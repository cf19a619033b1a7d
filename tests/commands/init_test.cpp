/*
 * Exercises `vexel init` and `vexel uninstall` end to end: wiring Claude Code's settings.json
 * "statusLine" to the running executable, and writing a starter vexel.toml only where no
 * configuration would be found. The `Init` fixture points CLAUDE_HOME and HOME at a temporary home
 * and calls `run_init` and `run_uninstall` in-process, collecting each reported line. `NpmInit`
 * moves the executable into an npm platform-package folder, so init must wire a per-user copy
 * instead. `InitProcess` runs the built binary as a child process and then runs the command it
 * wrote, as Claude Code would.
 */
#include "commands/init.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/presets.hpp"
#include "commands/settings_file.hpp"
#include "commands/uninstall.hpp"
#include "npm_package.hpp"
#include "platform/executable.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"
#include "support/file_times.hpp"
#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_vexel.hpp"
#include "support/status_line_command.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using Lines = std::vector<std::string>;

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, const std::string& to) {
  // The search resumes just past the inserted text, so a `to` that contains `from` is never
  // rescanned; e.g. replacing "{x}" with "1" in "a{x}b{x}" gives "a1b1".
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What a test asks of `vexel init`.
struct Choices {
  // Without force, init leaves any statusLine that does not already run this executable untouched.
  bool force = false;
  std::string_view preset = k_default_preset;
};

// A home directory and a working folder made of temporary folders, and a
// stand-in for the running executable; nothing of the real user is reachable.
class Init : public ::testing::Test {
 protected:
  // Environment guards are declared after `home`, so members are initialised in that order and the
  // home path exists before CLAUDE_HOME and HOME are pointed at it.
  TempDir home;
  TempDir elsewhere;  // the executable and the working folder, outside the home directory
  ScopedEnv claude_home{"CLAUDE_HOME", home.path().string()};
  ScopedEnv plain_home{"HOME", home.path().string()};
  // Unset here so the per-user program place is not taken from the real environment; `NpmInit`
  // sets it to a folder inside the temporary home.
  ScopedEnv local_app_data{"LOCALAPPDATA", std::nullopt};
  // A plain file is enough: these in-process tests never execute it, they only compare paths.
  // `NpmInit::SetUp` reassigns it before any test runs.
  fs::path executable = elsewhere.write("opt/bin/" + platform::executable_file_name("vexel"), "binary");
  fs::path work = elsewhere.path() / "work";

  void SetUp() override { fs::create_directories(work); }

  struct Outcome {
    bool wired;
    Lines lines;
  };

  // Reads `executable` when called rather than when the fixture is built, so the path set by a
  // derived `SetUp` is the one passed to init. `wired` is init's boolean result; `lines` keeps
  // every reported line in order.
  Outcome run(Choices choices = {}) const {
    Outcome outcome{};
    outcome.wired =
        run_init({.executable = executable, .preset = choices.preset, .force = choices.force, .current_dir = work},
                 [&](std::string_view line) { outcome.lines.emplace_back(line); });
    return outcome;
  }

  Lines uninstall() const {
    Lines lines;
    run_uninstall([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }

  // Derived from the temporary home by the same function init uses, so expectations follow
  // wherever settings.json lives on this platform.
  std::string settings() const { return settings_path(home.path()).string(); }
  std::string config() const { return (home.path() / ".config" / "vexel.toml").string(); }

  // The line of the uninstall report about settings.json (Windows tries two
  // executable paths before it, POSIX one).
  std::string uninstall_settings_line() const {
    Lines lines = uninstall();
    // `at` throws if uninstall reports fewer than two lines: with zero or one, `size() - 2` wraps
    // to a huge index instead of going negative.
    return lines.at(lines.size() - 2);
  }

  // `text` with {settings}, {exe}, {config}, {command} (the statusLine command
  // for the executable) and {command_json} (the same inside a JSON string)
  // filled in.
  std::string filled(const std::string& text) const {
    const std::string command = platform::shell_command(executable);
    // Dumping the command as a JSON string adds the surrounding quotes and any escapes; stripping
    // the first and last character leaves the escaped body to place inside quotes already in a
    // template, e.g. a Windows path's backslashes come out doubled.
    const std::string command_json = nlohmann::json(command).dump();
    std::string out = replaced(text, "{settings}", settings());
    out = replaced(out, "{exe}", executable.string());
    out = replaced(out, "{config}", config());
    out = replaced(out, "{command_json}", command_json.substr(1, command_json.size() - 2));
    return replaced(out, "{command}", command);
  }
};

TEST_F(Init, WiresTheStatusLineAndKeepsEveryOtherSetting) {
  struct Case {
    // A missing value also stands for no .claude folder, since each case removes that folder
    // first.
    std::optional<std::string> before;  // nothing: no settings.json, nor its folder
    bool force;
    std::string after;
    std::string line;
    bool wired;
  };
  // The layout init produces when it writes the member alone: two-space indent and a trailing
  // newline.
  const std::string wired_alone =
      "{\n  \"statusLine\": {\n    \"type\": \"command\",\n    \"command\": \"{command_json}\"\n  }\n}\n";
  // Each case gives the file before, whether --force is passed, the exact file after, the first
  // report line and the expected result. Templates are passed through `filled`, so the expected
  // command is whatever `platform::shell_command` yields on this system.
  const Case cases[] = {
      {std::nullopt, false, wired_alone, "Created {settings} with \"statusLine\" running {command}", true},
      // Only the new member's bytes are added, laid out like the member before it.
      {R"({"model": "opus", "hooks": {}, "env": {"A": "1"}})", false,
       R"({"model": "opus", "hooks": {}, "env": {"A": "1"}, "statusLine": {"type": "command", "command": "{command_json}"}})",
       "Added \"statusLine\" to {settings}, running {command}", true},
      {"{}\n", false, wired_alone, "Added \"statusLine\" to {settings}, running {command}", true},
      // Already wired: the file is not even rewritten.
      {R"({"a":1,"statusLine":{"type":"command","command":"{command_json}"}})", false,
       R"({"a":1,"statusLine":{"type":"command","command":"{command_json}"}})",
       "\"statusLine\" in {settings} already runs this vexel ({exe}) — nothing to change.", true},
      {R"({"statusLine": {"type": "command", "command": "npx -y ccstatusline"}, "a": 1})", false,
       R"({"statusLine": {"type": "command", "command": "npx -y ccstatusline"}, "a": 1})",
       "\"statusLine\" in {settings} runs \"npx -y ccstatusline\" — left as it is; vexel init --force replaces it.",
       false},
      {R"({"statusLine": [1, "\u001b[31m"]})", false, R"({"statusLine": [1, "\u001b[31m"]})",
       "\"statusLine\" in {settings} is [1,\"\\u001b[31m\"] — left as it is; vexel init --force replaces it.", false},
      // Replaced in its place; Claude Code's own statusLine settings stay.
      {R"({"a": 1, "statusLine": {"type": "command", "command": "other", "padding": 0}, "b": 2})", true,
       R"({"a": 1, "statusLine": {"type": "command", "command": "{command_json}", "padding": 0}, "b": 2})",
       "Replaced \"statusLine\" in {settings}, which runs \"other\"; it now runs {command}", true},
      {"{\n  \"statusLine\": \"weird\"\n}\n", true, wired_alone,
       "Replaced \"statusLine\" in {settings}, which is \"weird\"; it now runs {command}", true},
  };
  for (const auto& c : cases) {
    // Removing the whole folder keeps one case's file from leaking into the next.
    fs::remove_all(home.path() / ".claude");
    // The starting text is filled too, because the already-wired case must hold exactly the
    // command init would write.
    if (c.before) home.write(".claude/settings.json", filled(*c.before));
    SCOPED_TRACE(c.before.value_or("(no file)"));
    Outcome outcome = run({.force = c.force});
    EXPECT_EQ(outcome.wired, c.wired);
    ASSERT_FALSE(outcome.lines.empty());
    // Only the first line concerns settings.json; the second reports the configuration file and is
    // checked elsewhere.
    EXPECT_EQ(outcome.lines[0], filled(c.line));
    EXPECT_EQ(read_text(settings()), filled(c.after));
  }
}

TEST_F(Init, RecognisesItsOwnExecutableThroughALinkOrQuotes) {
  fs::path link = elsewhere.path() / "bin/vexel";
  fs::create_directories(link.parent_path());
  if (!test::make_symlink(executable, link)) GTEST_SKIP() << test::k_no_symlinks;
  // Three spellings of the same program: through a symbolic link, and wrapped in single or in
  // double quotes. Each must count as already wired, without --force.
  for (std::string command : {link.string(), "'" + executable.string() + "'", "\"" + executable.string() + "\""}) {
    home.write(".claude/settings.json",
               R"({"statusLine": {"type": "command", "command": )" + nlohmann::json(command).dump() + "}}");
    Outcome outcome = run();
    EXPECT_TRUE(outcome.wired) << command;
    EXPECT_EQ(outcome.lines[0], filled("\"statusLine\" in {settings} already runs this vexel ({exe}) — nothing to "
                                       "change."));
  }
  // The same name for another file is another program.
  home.write(".claude/settings.json", R"({"statusLine": {"type": "command", "command": "/usr/bin/vexel"}})");
  // Without --force, a statusLine that is not recognised leaves init unwired.
  EXPECT_FALSE(run().wired);
}

// Temporary files of a rewrite killed half-way are removed by the next one
// when their writer no longer runs, or, whatever names it, once they are old.
TEST_F(Init, TheNextRewriteRemovesTemporariesNoLiveProcessOwns) {
  // The test process itself is running, so temporaries carrying its id have a live writer.
  const std::string own = std::to_string(platform::current_process_id());
  const std::string ended = "2147483646";  // beyond any system's process ids
  // Old enough to pass the age rule that lets a temporary go even while its named writer runs.
  const auto an_hour_ago = std::chrono::system_clock::now() - std::chrono::hours(1);
  struct Case {
    std::string name;
    bool old;
    bool kept;
  };
  // Each case is a file name, whether its modification time is set back an hour, and whether it
  // must survive a rewrite of settings.json.
  const Case cases[] = {
      {"settings.json.tmp-" + ended + "-0123456789abcdef", false, false},
      {"settings.json.tmp-" + own + "-0123456789abcdef", false, true},
      {"settings.json.tmp-" + own + "-fedcba9876543210", true, false},
      // The form without a process id: its writer is unknown until it is old.
      {"settings.json.tmp-0123456789abcdef", false, true},
      {"settings.json.tmp-fedcba9876543210", true, false},
      // Names the writer never makes, and another file's temporaries.
      {"settings.json.tmp-notes", true, true},
      {"settings.json.tmp-" + ended + "-0123", true, true},
      {"other.json.tmp-" + ended + "-0123456789abcdef", true, true},
  };
  for (const auto& c : cases) {
    // The content is irrelevant; only the name and its age decide whether it goes.
    auto path = home.write(".claude/" + c.name, "{");
    if (c.old) test::set_modified(path, an_hour_ago);
  }
  // The sweep is checked twice, once by init and once by uninstall. Each pass gives settings.json
  // text that makes that command rewrite it: init adds statusLine to "{}", and uninstall removes
  // the statusLine of 1.
  for (bool installing : {true, false}) {
    home.write(".claude/settings.json", installing ? "{}" : R"({"statusLine": 1})");
    // Both branches are cast to void so the conditional's operands agree in type and their results
    // are discarded.
    installing ? (void)run() : (void)uninstall();
    // In the second pass, files removed by the first are still absent, so their expected `kept` of
    // false still holds.
    for (const auto& c : cases) EXPECT_EQ(fs::exists(home.path() / ".claude" / c.name), c.kept) << c.name;
    // Recreated after each pass so the second pass must remove it again, proving that uninstall
    // sweeps as well.
    home.write(".claude/" + cases[0].name, "{");
  }
}

// init and uninstall read settings.json by the same rules and say the same
// when they cannot; the file stays as it was, and the next step still runs.
TEST_F(Init, SettingsThatCannotBeReadOrParsedAreLeftUntouched) {
  // Every text here is one that init's reader rejects, whether at parsing or at reading; the test
  // only requires that both commands report it the same way.
  for (std::string text :
       {"[1, 2]", "", "{} x", "{\"a\": \"\xff\"}", "\xEF\xBB\xBF{}", R"({"statusLine": {"type": "command"},})"}) {
    // Removing the config each round keeps the second line a fresh "Wrote the everyday preset".
    fs::remove(config());
    auto path = home.write(".claude/settings.json", text);
    // --force must not override a file that could not be read or parsed.
    Outcome outcome = run({.force = true});
    EXPECT_FALSE(outcome.wired);
    ASSERT_EQ(outcome.lines.size(), 2u);
    // Uninstall is run right after init on the same untouched file, so the two reports are
    // compared for the very same input.
    EXPECT_EQ(outcome.lines[0], uninstall_settings_line()) << text;
    EXPECT_TRUE(outcome.lines[0].starts_with("Could not parse " + settings() + ": ") ||
                outcome.lines[0].starts_with("Could not read " + settings() + ": "))
        << outcome.lines[0];
    EXPECT_EQ(read_text(path), text);
    EXPECT_EQ(outcome.lines[1], filled("Wrote the everyday preset to {config}"));
  }
  fs::remove(settings());
  // A directory in place of the file makes reading fail rather than parsing.
  fs::create_directories(settings());
  Outcome outcome = run();
  // `rfind(prefix, 0) == 0` is a starts-with test.
  EXPECT_EQ(outcome.lines[0].rfind("Could not read " + settings() + ": ", 0), 0u) << outcome.lines[0];
  EXPECT_EQ(outcome.lines[0], uninstall_settings_line());
}

TEST_F(Init, UninstallGivesBackTheSettingsAsTheyWere) {
  // The first two texts are already in the shared two-space layout with a trailing newline, so a
  // round trip must give them back byte for byte. The third is compact and keeps a non-ASCII
  // character, so only the relaid-out form is required.
  for (std::string before : {"{\n  \"model\": \"opus\",\n  \"hooks\": {\n    \"Stop\": []\n  },\n  \"n\": 0.5\n}\n",
                             "{}\n", "{\"b\":[1,{\"x\":null}],\"a\":\"é\"}"}) {
    home.write(".claude/settings.json", before);
    // Without --force, init must wire each of these because none has a statusLine yet.
    ASSERT_TRUE(run().wired);
    EXPECT_NE(read_text(settings()).find("statusLine"), std::string::npos);
    EXPECT_EQ(uninstall_settings_line(), "Removed \"statusLine\" from " + settings());
    const std::string after = read_text(settings());
    // Laid out by the shared rules: two spaces, members in their first order.
    EXPECT_EQ(after, Settings::parse(before).dump(2) + "\n");
    if (before.ends_with("}\n")) {
      EXPECT_EQ(after, before);
    }
  }
}

// A hand-formatted file keeps every byte outside statusLine, and uninstall
// gives back every number as it was written.
TEST_F(Init, AHandFormattedFileKeepsItsLayoutAndNumbers) {
  const std::string before =
      "{\n"
      "    \"id\":    123456789012345678901234567890,\n"
      "    \"ratio\": 1.50,  \"limit\": 1E5,\n"
      "    \"statusLine\": { \"type\": \"command\", \"command\": \"other\", \"padding\": 2 },\n"
      "    \"env\": { \"A\": \"\\u00e9\" }\n"
      "}\n";
  home.write(".claude/settings.json", before);
  // --force replaces the "other" command in place; no other byte changes, including odd spacing,
  // the two members on one line and the padding member.
  ASSERT_TRUE(run({.force = true}).wired);
  EXPECT_EQ(read_text(settings()), replaced(before, "\"other\"", "\"" + filled("{command_json}") + "\""));

  EXPECT_EQ(uninstall_settings_line(), "Removed \"statusLine\" from " + settings());
  EXPECT_EQ(read_text(settings()),
            "{\n  \"id\": 123456789012345678901234567890,\n  \"ratio\": 1.50,\n  \"limit\": 1E5,\n"
            "  \"env\": {\n    \"A\": \"\\u00e9\"\n  }\n}\n");
}

// Deeper than any real settings.json: left untouched by both commands, which
// say why, and nothing is laid out (a recursive printer overflowed the stack
// at 100,000 levels, and wrote 48 MB for 5,000).
TEST_F(Init, SettingsNestedTooDeeplyAreLeftUntouched) {
  // The outer object counts as a level, so 513 levels means 512 nested arrays inside it, one past
  // the 512-level limit.
  for (std::size_t levels : {513, 5'000, 100'000}) {
    // E.g. for 513: `{"a":` then 512 '[' and 512 ']' then `}`.
    const std::string text = "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    home.write(".claude/settings.json", text);
    Outcome outcome = run({.force = true});
    EXPECT_FALSE(outcome.wired);
    ASSERT_FALSE(outcome.lines.empty());
    // The same message is expected for 513 and for 100,000 levels, so depth must be rejected
    // before any deep recursion over the text.
    EXPECT_EQ(outcome.lines[0], "Could not read " + settings() + ": nested more than 512 levels deep");
    EXPECT_EQ(uninstall_settings_line(), outcome.lines[0]);
    EXPECT_EQ(read_text(settings()), text);
  }
  // 511 arrays inside the object make exactly 512 levels, the deepest accepted, and init wires it.
  const std::string deepest = "{\"a\":" + std::string(511, '[') + std::string(511, ']') + "}";
  home.write(".claude/settings.json", deepest);
  EXPECT_TRUE(run().wired);
}

// What is written stays a small multiple of what was read, and never more
// than vexel reads back.
TEST_F(Init, ARewriteLargerThanTheBoundIsRefused) {
  // `4 << 20` is 4,194,304 bytes. The file is 4,194,293 bytes (4,194,284 x's plus nine bytes of
  // punctuation), under the bound; adding the statusLine member makes the rewrite exceed it.
  const std::string near_limit = "{\"a\": \"" + std::string((4 << 20) - 20, 'x') + "\"}";
  home.write(".claude/settings.json", near_limit);
  Outcome outcome = run();
  EXPECT_FALSE(outcome.wired);
  EXPECT_EQ(outcome.lines.at(0), "Could not serialize " + settings() + ": the result would be larger than " +
                                     std::to_string(4 << 20) + " bytes");
  // The refused rewrite leaves the file byte for byte as it was.
  EXPECT_EQ(read_text(settings()), near_limit);

  // A few kilobytes that would lay out to megabytes, one line per element 500 levels in.
  std::string elements;
  for (int i = 0; i < 1000; ++i) elements += "1,";
  // About 3 KB of text. Laid out with two-space indents, each of the 1,001 innermost elements sits
  // on its own line about a thousand spaces deep, roughly a megabyte: still below 4 MiB, so what
  // trips is a bound tied to the size read.
  const std::string wide =
      "{\"statusLine\":1,\"a\":" + std::string(500, '[') + elements + "1" + std::string(500, ']') + "}";
  home.write(".claude/settings.json", wide);
  // The statusLine member makes uninstall want to rewrite this file, so its report line shows the
  // refusal.
  const std::string line = uninstall_settings_line();
  EXPECT_TRUE(line.starts_with("Could not serialize " + settings() + ": the result would be larger than ")) << line;
  EXPECT_EQ(read_text(settings()), wide);
}

TEST_F(Init, ALinkedSettingsFileStaysALink) {
  auto real = elsewhere.write("dotfiles/settings.json", R"({"a": 2})");
  fs::create_directories(home.path() / ".claude");
  // The link sits where settings.json is looked for, and points at a file outside the home.
  if (!test::make_symlink(real, settings())) GTEST_SKIP() << test::k_no_symlinks;
  EXPECT_TRUE(run().wired);
  // The rewrite goes through the link into its target; the link itself is not replaced by a
  // regular file.
  EXPECT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(Settings::parse(read_text(real))["statusLine"]["command"], platform::shell_command(executable));
}

TEST_F(Init, WritesAStarterConfigurationOnlyWhereNoneWouldBeFound) {
  struct Case {
    std::string name;
    // Paths are absolute, under either the home or the work folder.
    std::vector<std::pair<fs::path, std::string>> files;  // written below the temporary root they start with
    std::string line;
    bool written;
  };
  const fs::path h = home.path();
  const fs::path w = work;
  // A starship.toml with a [vexel] table counts as vexel configuration; one without it does not.
  const std::string shows = "[vexel]\nlines = [\"$vexel.model\"]\n";
  const Case cases[] = {
      {"nothing anywhere", {}, "Wrote the everyday preset to {config}", true},
      {"a vexel.toml of the user's",
       {{h / ".config/vexel.toml", "# mine\n"}},
       "Configuration found at {config} — left as it is.",
       false},
      {"starship's own configuration, without a [vexel] table",
       {{h / ".config/starship.toml", "[character]\nsuccess_symbol = '>'\n"}},
       "Wrote the everyday preset to {config}",
       true},
      {"a [vexel] table in the global starship.toml",
       {{h / ".config/starship.toml", shows}},
       "Configuration found at " + (h / ".config" / "starship.toml").string() + " — left as it is.",
       false},
      {"a project's vexel.toml",
       {{w / "vexel.toml", "lines = [\"$vexel.cost\"]\n"}},
       "Configuration found at " + (w / "vexel.toml").string() + " — left as it is.",
       false},
      {"a project's starship.toml without a [vexel] table",
       {{w.parent_path() / "starship.toml", "[git_branch]\n"}},
       "Wrote the everyday preset to {config}; in this folder " + (w.parent_path() / "starship.toml").string() +
           " comes first and shows nothing",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, text] : c.files) {
      // Writing through `home` is only a convenience; an absolute path is not joined to the home
      // root.
      home.write(path, text);  // an absolute path is written where it says
    }
    Outcome outcome = run();
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_EQ(outcome.lines[1], filled(c.line));
    // The global config holds the preset exactly when the case expects it to have been written.
    EXPECT_EQ(read_text(config()) == find_preset("everyday")->text, c.written);
    for (const auto& [path, text] : c.files) {
      EXPECT_EQ(read_text(path), text) << "a file of the user's was changed";
      // Each case cleans up its own files and the global config so the next starts from nothing.
      fs::remove(path);
    }
    fs::remove(config());
  }
}

TEST_F(Init, AConfigurationThatDoesNotLoadIsTheUsersToMend) {
  // An empty global vexel.toml must stay empty: the broken project file found first is what gets
  // reported.
  home.write(".config/vexel.toml", "");
  const fs::path broken = work / "vexel.toml";
  // An unclosed array makes this file malformed TOML.
  home.write(broken, "lines = [\n");
  Outcome outcome = run();
  ASSERT_EQ(outcome.lines.size(), 2u);
  const std::string start = "Configuration found at " + broken.string() + ", which does not load: malformed TOML in ";
  // The start and end are checked separately because the parser's message in between is not fixed
  // here.
  EXPECT_EQ(outcome.lines[1].rfind(start, 0), 0u) << outcome.lines[1];
  EXPECT_TRUE(outcome.lines[1].ends_with(" — left as it is.")) << outcome.lines[1];
  EXPECT_EQ(read_text(config()), "");
}

TEST_F(Init, ThePresetNamedIsTheOneWritten) {
  EXPECT_TRUE(run({.preset = "plain"}).wired);
  EXPECT_EQ(read_text(config()), std::string(find_preset("plain")->text));
}

TEST_F(Init, WithoutHomeDirectoryOnlyTheAbortLineIsPrinted) {
  ScopedEnv no_claude_home("CLAUDE_HOME", std::nullopt);
  // HOME is set but empty, and CLAUDE_HOME and USERPROFILE are unset, so no home can be found on
  // any platform.
  ScopedEnv empty_home("HOME", "");
  ScopedEnv no_profile("USERPROFILE", std::nullopt);
  Outcome outcome = run();
  EXPECT_FALSE(outcome.wired);
  EXPECT_EQ(outcome.lines, Lines{"Cannot determine home directory — set CLAUDE_HOME. Aborting init."});
  // Nothing is written anywhere in the temporary home, not even the starter config.
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST_F(Init, AnUnknownExecutableLeavesTheSettingsAndStillWritesTheConfiguration) {
  home.write(".claude/settings.json", "{}");
  Lines lines;
  // An executable path that failed to resolve carries its error text, which the report repeats;
  // settings.json is skipped but the config step still runs.
  bool wired = run_init({.executable = tl::unexpected(std::string("No such file or directory (os error 2)")),
                         .preset = "minimal",
                         .current_dir = work},
                        [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(wired);
  EXPECT_EQ(lines, (Lines{"Could not determine the path of the running executable: No such file or directory (os "
                          "error 2) — settings.json left as it is.",
                          filled("Wrote the minimal preset to {config}")}));
  EXPECT_EQ(read_text(settings()), "{}");
}

// The running executable as npm installs it, in the folder of this
// platform's package; Claude Code is to run a copy in the per-user place.
class NpmInit : public Init {
 protected:
  // Declared after the base members, so it overrides the base's unset LOCALAPPDATA and the
  // per-user place exists on every platform.
  ScopedEnv local_app_data_set{"LOCALAPPDATA", (home.path() / "AppData" / "Local").string()};
  // `value()` requires the per-user program place to be known once LOCALAPPDATA and the home are
  // set.
  fs::path copy = platform::user_program_path(home.path()).value();

  void SetUp() override {
    Init::SetUp();
    const fs::path package = elsewhere.path() / "lib/node_modules" / std::string(k_npm_platform_package);
    // The executable now lies in a folder named after the platform package, beside a package.json
    // naming that same package; that pairing is what makes init copy it.
    executable = elsewhere.write(package / platform::executable_file_name("vexel"), "binary");
    elsewhere.write(package / "package.json", R"({"name": ")" + std::string(k_npm_platform_package) + "\"}");
  }
};

TEST_F(NpmInit, WiresACopyThatUninstallRemoves) {
  // The copy's report lines carry the version compiled into this build.
  const std::string v(k_version);
  const std::string wired =
      "\"statusLine\" in " + settings() + " already runs this vexel (" + copy.string() + ") — nothing to change.";
  Outcome outcome = run();
  EXPECT_TRUE(outcome.wired);
  EXPECT_EQ(outcome.lines,
            (Lines{"Copied vexel " + v + " to " + copy.string(),
                   "Created " + settings() + " with \"statusLine\" running " + platform::shell_command(copy),
                   filled("Wrote the everyday preset to {config}")}));
  EXPECT_EQ(read_text(copy), "binary");
  EXPECT_EQ(Settings::parse(read_text(settings()))["statusLine"]["command"], platform::shell_command(copy));

  // A second run finds the copy already at this version and skips copying.
  outcome = run();
  EXPECT_TRUE(outcome.wired);
  EXPECT_EQ(outcome.lines.at(0), copy.string() + " is this vexel " + v + " already — nothing to copy.");
  EXPECT_EQ(outcome.lines.at(1), wired);

  // After an upgrade of the package, the copy of the older version is refreshed.
  test::write_stand_in_vexel(copy, "vexel 0.9.0\n");
  outcome = run();
  EXPECT_TRUE(outcome.wired);
  EXPECT_EQ(outcome.lines.at(0), "Replaced vexel 0.9.0 at " + copy.string() + " with vexel " + v);
  EXPECT_EQ(outcome.lines.at(1), wired);
  EXPECT_EQ(read_text(copy), "binary");

  Lines removed = uninstall();
  // Searched rather than indexed, since this test does not fix the order of uninstall's lines.
  EXPECT_NE(std::find(removed.begin(), removed.end(), "Removed: " + copy.string()), removed.end());
  EXPECT_NE(std::find(removed.begin(), removed.end(), "Removed \"statusLine\" from " + settings()), removed.end());
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(NpmInit, AnotherProgramInThePlaceLeavesTheSettingsAlone) {
  home.write(".claude/settings.json", "{}");
  // A file at the copy's path that is not a vexel program is neither overwritten nor wired; init
  // reports it and still writes the config.
  home.write(copy, "my own notes");
  Outcome outcome = run();
  EXPECT_FALSE(outcome.wired);
  EXPECT_EQ(outcome.lines, (Lines{copy.string() + " is not a vexel program — left as it is, and settings.json too; "
                                                  "move it away and run vexel init again.",
                                  filled("Wrote the everyday preset to {config}")}));
  EXPECT_EQ(read_text(settings()), "{}");
  EXPECT_EQ(read_text(copy), "my own notes");
}

// Beside another package's manifest (a user's own project, say), the
// executable is wired where it is, as from the tarball.
TEST_F(NpmInit, AnotherPackagesExecutableIsWiredWhereItLies) {
  // A manifest with another name in the same folder means this is not vexel's npm package, so no
  // copy is made and the executable is wired in place.
  elsewhere.write(executable.parent_path() / "package.json", R"({"name": "my-tools"})");
  Outcome outcome = run();
  EXPECT_TRUE(outcome.wired);
  EXPECT_EQ(outcome.lines.at(0), filled("Created {settings} with \"statusLine\" running {command}"));
  EXPECT_FALSE(fs::exists(copy));
}

// The built binary, run as a user would: in an empty home, then through the
// command it wrote, as Claude Code runs it.
class InitProcess : public ::testing::Test {
 protected:
  TempDir dir;
  // Used as both HOME and working folder for every child run.
  fs::path home = dir.path() / "home";
  void SetUp() override { fs::create_directories(home); }

  // An empty `program` leaves `run_vexel` to start its default binary; callers pass a path to run
  // a copy or link instead.
  test::RunResult vexel(std::vector<std::string> args, fs::path program = {}) const {
    return test::run_vexel(
        {.args = std::move(args), .program = std::move(program), .env = {{"HOME", home.string()}}, .cwd = home});
  }

  std::string status_line_command_written() const {
    auto settings = Settings::parse(read_text(home / ".claude/settings.json"));
    // `get<std::string>` throws if the member is missing or not a string, failing the test loudly.
    return settings["statusLine"]["command"].get<std::string>();
  }

  // Runs `command` as Claude Code would, with the example session, its folders moved into `home`.
  test::RunResult run_through_shell(const std::string& command) const {
    // The session's folders are redirected into the temporary home so rendering reads nothing
    // outside it.
    auto session = nlohmann::json::parse(read_text(fs::path(VEXEL_SOURCE_DIR) / "examples/session.json"));
    session["cwd"] = home.string();
    session["workspace"]["current_dir"] = home.string();
    session["workspace"]["project_dir"] = home.string();
    return test::run_status_line_command(
        command,
        {.stdin_text = session.dump(), .env = {{"HOME", home.string()}, {"COLUMNS", std::nullopt}}, .cwd = home});
  }
};

TEST_F(InitProcess, AnEmptyHomeIsWiredAndTheStatusLineRenders) {
  // Canonical paths, because init wires the resolved program file.
  const std::string binary = fs::canonical(VEXEL_BINARY).string();
  const std::string command = platform::shell_command(fs::canonical(VEXEL_BINARY));
  const std::string settings = (home / ".claude/settings.json").string();
  const std::string config = (home / ".config" / "vexel.toml").string();

  test::RunResult result = vexel({"init"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Created " + settings + " with \"statusLine\" running " + command +
                            "\nWrote the everyday preset to " + config + "\n");
  EXPECT_EQ(status_line_command_written(), command);

  test::RunResult line = run_through_shell(status_line_command_written());
  EXPECT_EQ(line.status, 0);
  EXPECT_EQ(line.err, "");
  // The exact rendered output for the example session under the everyday preset.
  EXPECT_EQ(
      line.out,
      "\x1b[1;34mSonnet\x1b[0m\x1b[2m | \x1b[0m\x1b[32m$1.28\x1b[0m\x1b[2m | \x1b[0m\x1b[36m████░░░░░░ 42%\x1b[0m\n"
      "\x1b[2m12m34s\x1b[0m\x1b[2m · \x1b[0m\x1b[2m42%(84k/200k)\x1b[0m\x1b[2m · \x1b[0m\x1b[33mhigh\x1b[0m\n");

  // Run again: nothing changes, and it says so.
  result = vexel({"init", "--preset", "full"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\"statusLine\" in " + settings + " already runs this vexel (" + binary +
                            ") — nothing to change.\nConfiguration found at " + config + " — left as it is.\n");
  EXPECT_EQ(read_text(config), std::string(find_preset("everyday")->text));

  result = vexel({"uninstall"});
  EXPECT_EQ(result.status, 0);
  // Uninstall of a file init created leaves an empty object rather than deleting it.
  EXPECT_EQ(read_text(settings), "{}\n");
}

TEST_F(InitProcess, AnotherStatusLineIsReplacedOnlyWithForce) {
  const std::string settings = (home / ".claude/settings.json").string();
  const std::string other = R"({"statusLine": {"type": "command", "command": "other-tool"}})";
  dir.write(settings, other);

  test::RunResult result = vexel({"init"});
  // An unwired init ends the process with status 1.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "\"statusLine\" in " + settings + " runs \"other-tool\" — left as it is; vexel init --force replaces it.");
  EXPECT_EQ(read_text(settings), other);

  result = vexel({"init", "--force"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(status_line_command_written(), platform::shell_command(fs::canonical(VEXEL_BINARY)));
}

// A file far deeper than any settings.json ends the command with a report, not a crash.
TEST_F(InitProcess, DeeplyNestedSettingsEndWithAReport) {
  const std::string settings = (home / ".claude/settings.json").string();
  // 99,999 arrays inside the object, far past the limit, in a real process where a recursive parse
  // could exhaust the stack.
  const std::string text = "{\"a\":" + std::string(99'999, '[') + std::string(99'999, ']') + "}";
  dir.write(settings, text);
  test::RunResult result = vexel({"init"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "Could not read " + settings + ": nested more than 512 levels deep");
  EXPECT_EQ(read_text(settings), text);
}

// A program file whose path holds a blank and a quote still runs through the
// command written for it.
TEST_F(InitProcess, ACommandThatNeedsQuotingRunsThroughTheShell) {
  // A blank and an apostrophe in the folder name force the shell command to quote the path.
  const fs::path copy = dir.path() / "Jo's tools" / platform::executable_file_name("vexel");
  fs::create_directories(copy.parent_path());
  fs::copy_file(VEXEL_BINARY, copy);
  // Gives the copied program its owner's execute permission so it can be run.
  fs::permissions(copy, fs::perms::owner_all);

  test::RunResult result = vexel({"init"}, copy);
  EXPECT_EQ(result.status, 0) << result.out;
  const std::string command = status_line_command_written();
  EXPECT_EQ(command, platform::shell_command(copy));
  // The command must differ from the raw path, i.e. it was quoted.
  EXPECT_NE(command, copy.string()) << "quoted";

  // The quoted command must still parse as one word, with extra arguments appended after it.
  test::RunResult version = run_through_shell(command + " --version");
  EXPECT_EQ(version.out, "vexel " + std::string(k_version) + "\n");
  EXPECT_TRUE(run_through_shell(command).out.starts_with("\x1b[1;34mSonnet"));
}

// From an npm package: the copy is wired, and the status line renders through
// it once the package is gone (a Node version switch removes it).
TEST_F(InitProcess, FromAnNpmPackageItsCopyIsWiredAndRendersWithoutIt) {
  const fs::path package = dir.path() / "prefix/lib/node_modules" / std::string(k_npm_platform_package);
  const fs::path packaged = package / platform::executable_file_name("vexel");
  fs::create_directories(package);
  fs::copy_file(VEXEL_BINARY, packaged);
  fs::permissions(packaged, fs::perms::owner_all);
  dir.write(package / "package.json", R"({"name": ")" + std::string(k_npm_platform_package) + "\"}");
  const fs::path local_app_data = home / "AppData" / "Local";
  ScopedEnv local_app_data_set("LOCALAPPDATA", local_app_data.string());
  // The same place the child computes, since the child gets the same HOME and LOCALAPPDATA.
  const fs::path copy = platform::user_program_path(home).value();
  auto vexel_at = [&](const fs::path& program, std::vector<std::string> args) {
    return test::run_vexel({.args = std::move(args),
                            .program = program,
                            .env = {{"HOME", home.string()}, {"LOCALAPPDATA", local_app_data.string()}},
                            .cwd = home});
  };

  test::RunResult result = vexel_at(packaged, {"init"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Copied vexel " + std::string(k_version) + " to " + copy.string() + "\nCreated " +
                            (home / ".claude/settings.json").string() + " with \"statusLine\" running " +
                            platform::shell_command(copy) + "\nWrote the everyday preset to " +
                            (home / ".config" / "vexel.toml").string() + "\n");
  EXPECT_EQ(status_line_command_written(), platform::shell_command(copy));
  // The copy holds the built binary's bytes.
  EXPECT_EQ(read_text(copy), read_text(VEXEL_BINARY));

  // Deleting the package folder must not break the status line, which runs the copy.
  fs::remove_all(dir.path() / "prefix");
  test::RunResult line = run_through_shell(status_line_command_written());
  EXPECT_EQ(line.status, 0);
  EXPECT_EQ(line.err, "");
  EXPECT_TRUE(line.out.starts_with("\x1b[1;34mSonnet")) << line.out;

  // Uninstall run from the copy itself removes that copy.
  result = vexel_at(copy, {"uninstall"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(read_text(home / ".claude/settings.json"), "{}\n");
}

// A relative HOME is no home folder: nothing is written below the working folder.
TEST_F(InitProcess, ARelativeHomeIsTreatedAsUnset) {
  // A relative HOME with the temporary root as working folder would otherwise resolve to the
  // `home` subfolder.
  test::RunResult result = test::run_vexel({.args = {"init"}, .env = {{"HOME", "home"}}, .cwd = dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Cannot determine home directory — set CLAUDE_HOME. Aborting init.\n");
  EXPECT_TRUE(fs::is_empty(home));
}

// Its own path left unquoted where it holds a blank is a status line the shell
// splits: rewritten with the path quoted, without --force, and said so.
TEST_F(InitProcess, AnUnquotedPathWithABlankIsQuoted) {
  const fs::path copy = dir.path() / "my tools" / platform::executable_file_name("vexel");
  fs::create_directories(copy.parent_path());
  fs::copy_file(VEXEL_BINARY, copy);
  fs::permissions(copy, fs::perms::owner_all);
  const std::string settings = (home / ".claude/settings.json").string();
  // The raw path, unquoted, as the command, with padding to keep beside it.
  dir.write(settings, R"({"statusLine": {"type": "command", "command": )" + nlohmann::json(copy.string()).dump() +
                          R"(, "padding": 0}})");

  // No --force: an unquoted own path with a blank is rewritten anyway, with the reason stated.
  test::RunResult result = vexel({"init"}, copy);
  EXPECT_EQ(result.status, 0) << result.out;
  const std::string command = platform::shell_command(copy);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "Replaced \"statusLine\" in " + settings + ", which runs " + nlohmann::json(copy.string()).dump() +
                ", a path the shell does not read as one word unless quoted; it now runs " + command);
  EXPECT_EQ(status_line_command_written(), command);
  EXPECT_TRUE(run_through_shell(command).out.starts_with("\x1b[1;34mSonnet"));

  // After the rewrite, the quoted command is recognised as this vexel.
  result = vexel({"init"}, copy);
  EXPECT_TRUE(result.out.starts_with("\"statusLine\" in " + settings + " already runs this vexel")) << result.out;
}

// Started through a link (as from ~/.local/bin), the program file it points to is wired.
TEST_F(InitProcess, ALinkWiresTheFileItPointsTo) {
  const fs::path link = dir.path() / "bin/vexel";
  fs::create_directories(link.parent_path());
  // `make_symlink` returns false where links cannot be made, and the test is skipped.
  if (!test::make_symlink(VEXEL_BINARY, link)) GTEST_SKIP() << test::k_no_symlinks;
  EXPECT_EQ(vexel({"init"}, link).status, 0);
  // The link is resolved: the command names the canonical binary, not the link.
  EXPECT_EQ(status_line_command_written(), platform::shell_command(fs::canonical(VEXEL_BINARY)));
}

}  // namespace
}  // namespace vexel
