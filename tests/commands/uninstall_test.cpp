/*
 * Drives the uninstall command mostly in process through run_uninstall, and once as a separate
 * process through run_vexel. The in-process fixture points CLAUDE_HOME and HOME at a temporary
 * folder. Each step reports by one line, in a fixed order: each executable candidate, then the
 * settings.json edit that drops statusLine, then the vexel folders under .claude/projects, then
 * the shared cache folder when one exists. The helpers build the expected lines and pick out the
 * settings and cache lines by their place from the end.
 */
#include "commands/uninstall.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log.hpp"
#include "platform/env.hpp"
#include "platform/executable.hpp"
#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using Lines = std::vector<std::string>;

// Takes the left list by value so it can be extended and returned, which lets expected output be
// written as a sum of line lists.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A home directory made of temporary folders; nothing of the real user is reachable.
class Uninstall : public ::testing::Test {
 protected:
  // home is declared before the ScopedEnv members, which read its path while they are built;
  // members are initialised in declaration order.
  TempDir home;
  TempDir elsewhere;  // outside the home directory, for link targets and LOCALAPPDATA
  ScopedEnv claude_home{"CLAUDE_HOME", home.path().string()};
  ScopedEnv plain_home{"HOME", home.path().string()};
  // Both start unset; tests that need the install candidate under LOCALAPPDATA or the shared cache
  // folder set them to paths under elsewhere.
  ScopedEnv local_app_data{"LOCALAPPDATA", std::nullopt};
  ScopedEnv xdg_cache{"XDG_CACHE_HOME", std::nullopt};

  // Collects the lines handed to the callback, in the order run_uninstall reports them.
  Lines run() {
    Lines lines;
    run_uninstall([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }

  std::string at(const std::string& relative) const { return (home.path() / relative).string(); }
  // Joined with "/" into one string, the form in which the executable's path is reported first.
  std::string binary() const { return at(".local/bin/" + platform::executable_file_name("vexel")); }
  std::string settings() const { return at(".claude/settings.json"); }

  // The lines for the executable under the home folder once it is gone: where
  // the platform's separator is not "/" (Windows), its second form is tried too.
  Lines removed_binary() const { return Lines{"Removed: " + binary()} + second_form_missing(); }
  Lines missing_binary() const {
    return Lines{"Binary not found at " + binary() + " — skipping."} + second_form_missing();
  }
  // Builds the same path component by component. On POSIX both forms are equal and no line is
  // added, while with "\\" as separator the second form gets its own not-found line.
  Lines second_form_missing() const {
    std::string native = (home.path() / ".local" / "bin" / platform::executable_file_name("vexel")).string();
    if (native == binary()) return {};
    return {"Binary not found at " + native + " — skipping."};
  }

  // The line of the settings step and the last one, of the cache folders.
  static const std::string& settings_line(const Lines& lines) { return lines.at(lines.size() - 2); }
  // Both positions hold only when no shared cache line is printed; when that line is present, it
  // comes after the projects line.
  static const std::string& cache_line(const Lines& lines) { return lines.back(); }

  // Parents are made first because the link's folders may not exist yet. A false return means this
  // system cannot make links, and callers then skip the test.
  bool link(const fs::path& target, const std::string& relative) const {
    fs::create_directories((home.path() / relative).parent_path());
    return test::make_symlink(target, home.path() / relative, test::LinkTo::folder);
  }
};

// With no CLAUDE_HOME, an empty HOME and no USERPROFILE, the command stops at once. The executable
// under LOCALAPPDATA is still there afterwards, so nothing was removed before the abort.
TEST_F(Uninstall, WithoutHomeDirectoryOnlyTheAbortLineIsPrinted) {
  ScopedEnv no_claude_home("CLAUDE_HOME", std::nullopt);
  ScopedEnv empty_home("HOME", "");
  ScopedEnv no_profile("USERPROFILE", std::nullopt);
  ScopedEnv app_data("LOCALAPPDATA", elsewhere.path().string());
  auto installed = elsewhere.write("Programs/vexel/vexel", "binary");

  EXPECT_EQ(run(), Lines{"Cannot determine home directory — set CLAUDE_HOME. Aborting uninstall."});
  EXPECT_TRUE(fs::exists(installed));
}

TEST_F(Uninstall, NothingInstalledReportsEveryStepAsSkipped) {
  // An empty LOCALAPPDATA would make a path relative to the working directory: it counts as unset.
  for (std::optional<std::string> value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    // Unset and empty are tried in turn. Both must give the same lines and a single warning, under
    // the vexel::uninstall target, that the LOCALAPPDATA candidate was skipped.
    ScopedEnv app_data("LOCALAPPDATA", value);
    log::Capture capture;
    EXPECT_EQ(run(), (missing_binary() + Lines{"settings.json not found at " + settings() + " — skipping.",
                                               "No .claude/projects directory found — skipping cache cleanup."}));
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].target, "vexel::uninstall");
    EXPECT_EQ(capture.messages(log::Level::warn),
              Lines{"LOCALAPPDATA env var not set; skipping %LOCALAPPDATA%\\Programs\\vexel\\vexel.exe candidate"});
  }
}

TEST_F(Uninstall, RemovesEverythingOnceAndTheSecondRunFindsNothing) {
  ScopedEnv app_data("LOCALAPPDATA", elsewhere.path().string());
  const std::string exe = platform::executable_file_name("vexel");
  std::string local = (elsewhere.path() / "Programs" / "vexel" / exe).string();
  elsewhere.write("Programs/vexel/" + exe, "binary");
  home.write(".local/bin/" + exe, "binary");
  home.write(".local/bin/other-tool", "keep");
  home.write(".claude/settings.json",
             R"({"a": 1, "statusLine": {"type": "command", "command": "vexel"}, "b": 2, "c": 3})");
  home.write(".claude/projects/p1/vexel/t-usage", "{}");
  home.write(".claude/projects/p1/t.jsonl", "transcript");
  home.write(".claude/projects/p2/vexel/t-starship-git_branch", "main");
  home.write(".claude/projects/p3/t.jsonl", "transcript");

  log::Capture capture;
  // The LOCALAPPDATA candidate is reported before the one under the home folder. No warning is
  // logged because LOCALAPPDATA is set.
  EXPECT_EQ(run(), (Lines{"Removed: " + local} + removed_binary() +
                    Lines{"Removed \"statusLine\" from " + settings(), "Removed 2 vexel cache directories."}));
  EXPECT_TRUE(capture.events().empty());
  // statusLine held the second place; the last member, c, moves into it, giving a, c, b.
  EXPECT_EQ(read_text(settings()), "{\n  \"a\": 1,\n  \"c\": 3,\n  \"b\": 2\n}\n");
  EXPECT_FALSE(fs::exists(local));
  EXPECT_FALSE(fs::exists(binary()));
  EXPECT_TRUE(fs::exists(at(".local/bin/other-tool")));
  // p1 and p2 each hold a vexel folder, hence the count of 2. p3 has none, and the transcripts
  // beside the removed folders stay.
  EXPECT_FALSE(fs::exists(at(".claude/projects/p1/vexel")));
  EXPECT_FALSE(fs::exists(at(".claude/projects/p2/vexel")));
  EXPECT_TRUE(fs::exists(at(".claude/projects/p1/t.jsonl")));

  // A second run finds nothing, so every step reports its skip.
  EXPECT_EQ(run(), (Lines{"Binary not found at " + local + " — skipping."} + missing_binary() +
                    Lines{"\"statusLine\" not found in " + settings() + " — skipping.",
                          "No vexel cache directories found — skipping."}));
}

TEST_F(Uninstall, SettingsAreRewrittenWithTheLastMemberInTheFreedPlace) {
  struct Case {
    std::string before;
    std::string after;
  };
  // In the fifth case statusLine is first, so the last member, f, takes its place and the rest
  // keep their order. Where statusLine is already last, nothing moves.
  const Case cases[] = {
      {R"({"statusLine": {"type": "command"}})", "{}\n"},
      {R"({"statusLine": 1, "a": 2})", "{\n  \"a\": 2\n}\n"},
      {R"({"a": 1, "b": 2, "statusLine": 3})", "{\n  \"a\": 1,\n  \"b\": 2\n}\n"},
      {" \r\n\t{\"statusLine\": 1, \"a\": true}\n\n", "{\n  \"a\": true\n}\n"},
      {R"({"statusLine":null,"hooks":{},"list":[],"n":[1,{"x":"é\n"}],"z":0.5,"f":false})",
       "{\n  \"f\": false,\n  \"hooks\": {},\n  \"list\": [],\n  \"n\": [\n    1,\n    {\n      \"x\": \"é\\n\"\n"
       "    }\n  ],\n  \"z\": 0.5\n}\n"},
      // Numbers come back as written, not as the library would print them.
      {R"({"statusLine": 1, "id": 123456789012345678901234567890, "r": [1.50, 1E5, -0.0e-1]})",
       "{\n  \"r\": [\n    1.50,\n    1E5,\n    -0.0e-1\n  ],\n  \"id\": 123456789012345678901234567890\n}\n"},
  };
  for (const auto& c : cases) {
    home.write(".claude/settings.json", c.before);
    Lines lines = run();
    // LOCALAPPDATA is unset here, so only the home-folder executable lines, the settings line and
    // the cache line are printed.
    ASSERT_EQ(lines.size(), missing_binary().size() + 2);
    EXPECT_EQ(settings_line(lines), "Removed \"statusLine\" from " + settings()) << c.before;
    EXPECT_EQ(read_text(settings()), c.after) << c.before;
  }
}

TEST_F(Uninstall, SettingsThatCannotBeReadOrParsedAreLeftUntouched) {
  for (std::string text : {"[1, 2]", "", "  ", "{} x", R"({"statusLine": 1,})", "\"statusLine\"", "{\"a\": \"\xff\"}",
                           "\xEF\xBB\xBF{\"statusLine\": 1}"}) {
    home.write(".claude/settings.json", text);
    Lines lines = run();
    ASSERT_EQ(lines.size(), missing_binary().size() + 2);
    // Only the text holding the 0xff byte is expected to fail as a read; every other text fails as
    // a parse. In every case the file stays byte for byte as it was.
    std::string prefix =
        "Could not " + std::string(text.find('\xff') == std::string::npos ? "parse " : "read ") + settings() + ": ";
    EXPECT_EQ(settings_line(lines).rfind(prefix, 0), 0u) << settings_line(lines);
    EXPECT_GT(settings_line(lines).size(), prefix.size()) << "the reader's error text is missing";
    EXPECT_EQ(read_text(settings()), text);
  }

  // A folder where settings.json should be gives a read failure rather than a parse failure.
  fs::remove(settings());
  fs::create_directories(settings());
  Lines lines = run();
  EXPECT_EQ(settings_line(lines).rfind("Could not read " + settings() + ": ", 0), 0u) << settings_line(lines);
}

TEST_F(Uninstall, SettingsWithoutStatusLineKeepTheirLayout) {
  std::string text = "{\"a\":1,   \"b\": [ ]\n}";
  home.write(".claude/settings.json", text);
  // Without statusLine the file is not rewritten, so its spacing stays as written.
  EXPECT_EQ(settings_line(run()), "\"statusLine\" not found in " + settings() + " — skipping.");
  EXPECT_EQ(read_text(settings()), text);
}

TEST_F(Uninstall, OnlyCacheFoldersAreCounted) {
  home.write(".claude/projects/p1/vexel/t-usage", "{}");
  home.write(".claude/projects/p2/vexel", "a file, not a cache folder");
  home.write(".claude/projects/p3.jsonl", "a file, not a project folder");
  fs::create_directories(home.path() / ".claude/projects/p4/vexel");

  // p1 and the empty p4/vexel count. p2/vexel is a file and p3.jsonl is not a project folder, so
  // both are skipped and the file stays.
  EXPECT_EQ(cache_line(run()), "Removed 2 vexel cache directories.");
  EXPECT_TRUE(fs::exists(at(".claude/projects/p2/vexel")));

  home.write(".claude/projects/p5/vexel/x", "");
  // With one removal the word is singular.
  EXPECT_EQ(cache_line(run()), "Removed 1 vexel cache directory.");

  fs::remove_all(home.path() / ".claude/projects");
  home.write(".claude/projects", "a file");
  // When .claude/projects is a file rather than a folder, cache cleanup is skipped with a read
  // error line.
  EXPECT_EQ(cache_line(run()), "Could not read .claude/projects directory — skipping cache cleanup.");
}

// vexel's own cache folder, shared by every session, goes too; an
// installation that never made one hears nothing of it.
TEST_F(Uninstall, TheSharedCacheFolderIsRemovedAndReported) {
  // Both variables point to the same place, so the expected folder is cache/vexel whichever one
  // the platform reads.
  ScopedEnv xdg("XDG_CACHE_HOME", (elsewhere.path() / "cache").string());
  ScopedEnv app_data("LOCALAPPDATA", (elsewhere.path() / "cache").string());
  const fs::path shared = *platform::vexel_cache_folder();
  ASSERT_EQ(shared, elsewhere.path() / "cache" / "vexel");
  elsewhere.write("cache/vexel/usage-limits-0123456789abcdef", "{}");
  elsewhere.write("cache/vexel/usage-limits-0123456789abcdef-fail", "1");
  elsewhere.write("cache/other/kept", "");

  Lines lines = run();
  // The shared folder's line comes after the projects line, and other folders under the same cache
  // root stay.
  EXPECT_EQ(lines.back(), "Removed the shared vexel cache directory " + shared.string() + ".");
  EXPECT_EQ(lines.at(lines.size() - 2), "No .claude/projects directory found — skipping cache cleanup.");
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_TRUE(fs::exists(elsewhere.path() / "cache/other/kept"));
  // With the folder gone, the second run prints no shared cache line, and the projects line is
  // last again.
  EXPECT_EQ(cache_line(run()), "No .claude/projects directory found — skipping cache cleanup.");
}

TEST_F(Uninstall, VexelLinksAreRemovedAsLinksNeverThroughThem) {
  auto outside_cache = elsewhere.write("caches/t-usage", "kept");
  auto outside_inner = elsewhere.write("inner/file", "kept");
  if (!link(elsewhere.path() / "caches", ".claude/projects/p1/vexel")) GTEST_SKIP() << test::k_no_symlinks;
  home.write(".claude/projects/p2/vexel/t-usage", "{}");
  ASSERT_TRUE(link(elsewhere.path() / "inner", ".claude/projects/p2/vexel/escape"));

  // Two folders count. p1/vexel, itself a link, is removed as a link, so symlink_status finds
  // nothing left. p2/vexel is removed together with the link inside it. The files both links point
  // at keep their contents.
  EXPECT_EQ(cache_line(run()), "Removed 2 vexel cache directories.");
  EXPECT_FALSE(fs::exists(fs::symlink_status(at(".claude/projects/p1/vexel"))));
  EXPECT_FALSE(fs::exists(at(".claude/projects/p2/vexel")));
  EXPECT_EQ(read_text(outside_cache), "kept");
  EXPECT_EQ(read_text(outside_inner), "kept");
}

TEST_F(Uninstall, LinkedProjectFoldersAreNotFollowed) {
  auto outside_cache = elsewhere.write("project/vexel/t-usage", "kept");
  if (!link(elsewhere.path() / "project", ".claude/projects/linked")) GTEST_SKIP() << test::k_no_symlinks;

  // The vexel folder reached only through the linked project is not seen, so nothing is counted.
  EXPECT_EQ(cache_line(run()), "No vexel cache directories found — skipping.");
  EXPECT_EQ(read_text(outside_cache), "kept");
}

TEST_F(Uninstall, ExecutablesAreUnlinkedAndFailuresReported) {
  auto real_binary = elsewhere.write("opt/vexel", "binary");
  fs::create_directories(home.path() / ".local/bin");
  if (!test::make_symlink(real_binary, binary())) GTEST_SKIP() << test::k_no_symlinks;
  // A linked executable is removed as a link, and the file it points to keeps its contents.
  EXPECT_EQ(run()[0], "Removed: " + binary());
  EXPECT_FALSE(fs::exists(fs::symlink_status(binary())));
  EXPECT_EQ(read_text(real_binary), "binary");

  fs::create_directories(binary());  // a folder is not deleted as a file
  home.write(".claude/settings.json", R"({"statusLine": 1})");
  Lines lines = run();
  // A folder at the executable's path gives a "Could not remove" line with the system's reason,
  // and the folder stays.
  EXPECT_EQ(lines[0].rfind("Could not remove " + binary() + ": ", 0), 0u) << lines[0];
  EXPECT_GT(lines[0].size(), ("Could not remove " + binary() + ": ").size());
  EXPECT_EQ(settings_line(lines), "Removed \"statusLine\" from " + settings())
      << "a failure does not stop the later steps";
  EXPECT_TRUE(fs::is_directory(binary()));
}

TEST_F(Uninstall, PermissionFailuresAreReportedAndNotCounted) {
  // Skipped where file modes do not stop this process, as for root or on Windows.
  if (!test::file_modes_restrict_this_process())
    GTEST_SKIP() << "file modes restrict neither root nor anyone on Windows, which keeps access lists";
  home.write(".claude/settings.json", R"({"statusLine": 1})");
  fs::permissions(settings(), fs::perms::owner_read);
  home.write(".claude/projects/p1/vexel/t-usage", "{}");
  // p1 can be read and entered but not written, so its vexel folder cannot be removed. Such a
  // failure is not counted, and the cache line reads as if none were found.
  fs::permissions(home.path() / ".claude/projects/p1", fs::perms::owner_read | fs::perms::owner_exec);

  Lines lines = run();
  // The read-only settings file gives a write failure and keeps its text.
  EXPECT_EQ(settings_line(lines).rfind("Could not write " + settings() + ": ", 0), 0u) << settings_line(lines);
  EXPECT_EQ(cache_line(lines), "No vexel cache directories found — skipping.");
  EXPECT_EQ(read_text(settings()), R"({"statusLine": 1})");
}

// A settings.json kept in a dotfiles folder and linked into place stays a link.
TEST_F(Uninstall, LinkedSettingsAreRewrittenInTheirTarget) {
  auto real = elsewhere.write("dotfiles/settings.json", R"({"statusLine": 1, "a": 2})");
  fs::create_directories(home.path() / ".claude");
  if (!test::make_symlink(real, settings())) GTEST_SKIP() << test::k_no_symlinks;
  Lines lines = run();
  EXPECT_EQ(settings_line(lines), "Removed \"statusLine\" from " + settings());
  // The link stays a link, and the file it points to receives the rewritten text.
  EXPECT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(read_text(real), "{\n  \"a\": 2\n}\n");
}

TEST(UninstallProcess, PrintsOneLinePerStepAndEndsWithStatusZero) {
  TempDir home;
  std::string exe = platform::executable_file_name("vexel");
  home.write(".local/bin/" + exe, "binary");
  home.write(".claude/settings.json", R"({"statusLine": {"type": "command", "command": "vexel"}, "model": "opus"})");
  home.write(".claude/projects/p/vexel/t-usage", "{}");

  test::RunResult result = test::run_vexel({.args = {"uninstall"}, .env = {{"HOME", home.path().string()}}});
  // Run as a separate process, the output is the reported lines, each ending in a newline, and
  // standard error stays empty.
  EXPECT_EQ(result.status, 0);
  // The executable's path as the installer writes it, then, where the
  // platform's separator is not "/" (Windows), in the platform's form.
  std::string written = (home.path() / (".local/bin/" + exe)).string();
  std::string native = (home.path() / ".local" / "bin" / exe).string();
  std::string binary_lines = "Removed: " + written + "\n";
  // On POSIX both forms are equal, so only the Removed line is expected.
  if (native != written) binary_lines += "Binary not found at " + native + " — skipping.\n";
  EXPECT_EQ(result.out, binary_lines + "Removed \"statusLine\" from " +
                            (home.path() / ".claude/settings.json").string() + "\nRemoved 1 vexel cache directory.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_text(home.path() / ".claude/settings.json"), "{\n  \"model\": \"opus\"\n}\n");

  test::RunResult homeless = test::run_vexel({.args = {"uninstall"}});
  // With no environment entries given, the abort line is the whole output and the status is still
  // 0.
  EXPECT_EQ(homeless.status, 0);
  EXPECT_EQ(homeless.out, "Cannot determine home directory — set CLAUDE_HOME. Aborting uninstall.\n");
}

}  // namespace
}  // namespace vexel
