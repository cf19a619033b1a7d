/*
 * Checks the helpers an npm install relies on: reading the version a vexel program prints,
 * comparing dotted versions, recognising an executable inside this platform's npm package, and
 * placing the running executable at a per-user path. The RefreshUserCopy fixture writes the
 * running executable as a short text file in a temporary folder. Its run() collects each line
 * refresh_user_copy reports, together with the path it returns. Each table case first sets up what
 * lies at the copy's path, then checks the one reported line, the returned path, the copy's bytes
 * and any leftovers in the folder.
 */
#include "commands/npm_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "npm_package.hpp"
#include "platform/executable.hpp"
#include "support/os.hpp"
#include "support/stand_in_vexel.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

TEST(VersionIn, TakesOnlyWhatVexelVersionPrints) {
  // A version comes back only for exactly one line: "vexel", a space, dot-separated digit runs,
  // then LF or CRLF. A missing line ending, a second line, a suffix such as -rc1, an empty part, a
  // capital V or another program's name all give nothing.
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"vexel 1.8.0\n", "1.8.0"},
      {"vexel 1.8.0\r\n", "1.8.0"},
      {"vexel 12\n", "12"},
      {"vexel 1.8.0", std::nullopt},
      {"vexel 1.8.0\nvexel 1.9.0\n", std::nullopt},
      {"vexel 1.8.0-rc1\n", std::nullopt},
      {"vexel 1..8\n", std::nullopt},
      {"vexel .1\n", std::nullopt},
      {"vexel 1.\n", std::nullopt},
      {"vexel \n", std::nullopt},
      {"Vexel 1.8.0\n", std::nullopt},
      {"starship 1.8.0\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [output, version] : cases) EXPECT_EQ(version_in(output), version) << output;
}

TEST(IsOlderVersion, ComparesEachPartAsANumber) {
  struct Case {
    std::string_view a, b;
    bool older;
  };
  const Case cases[] = {
      {"1.7.9", "1.8.0", true},
      {"1.8.0", "1.7.9", false},
      {"1.8.0", "1.8.0", false},
      {"1.9.2", "1.10.0", true},
      {"1.10.0", "1.9.2", false},
      {"1.8", "1.8.0", false},
      {"1.8.0", "1.8", false},
      {"1.8.0", "1.8.0.1", true},
      {"01.8", "1.8", false},
      {"1.8", "01.9", true},
      {"99999999999999999999.0", "100000000000000000000.0", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_older_version(c.a, c.b), c.older) << c.a << " < " << c.b;
}

// The executable as npm installs it: in its package's folder, beside the package's manifest.
TEST(IsNpmPackageExecutable, OnlyBesideTheManifestOfThisPlatformsPackage) {
  const std::string own = std::string(k_npm_platform_package);
  struct Case {
    std::string name;
    std::optional<std::string> manifest;  // package.json beside the executable
    bool npm;
  };
  // A manifest counts only when it is a JSON object whose single "name" member is a string equal
  // to this platform's package name. A suffixed name, a duplicated name, a non-string name, broken
  // JSON or an array each fail.
  const Case cases[] = {
      {"this platform's package", R"({"name": ")" + own + R"(", "version": "1.8.0", "os": ["x"]})", true},
      {"no manifest", std::nullopt, false},
      {"the main package", R"({"name": ")" + own.substr(0, own.rfind('-', own.rfind('-') - 1)) + R"("})", false},
      {"another platform's package", R"({"name": ")" + own + R"(-musl"})", false},
      {"a project of the user's", R"({"name": "my-tools", "bin": {"vexel": "vexel"}})", false},
      {"a name that is no text", R"({"name": ["x"]})", false},
      {"the name twice", R"({"name": ")" + own + R"(", "name": "other"})", false},
      {"not JSON", "{\"name\": \"" + own + "\",", false},
      {"not an object", "[\"" + own + "\"]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Each case gets a fresh temporary folder, so no manifest carries over from an earlier case.
    fs::path executable = dir.write(fs::path("package") / platform::executable_file_name("vexel"), "program");
    if (c.manifest) dir.write("package/package.json", *c.manifest);
    EXPECT_EQ(is_npm_package_executable(executable), c.npm);
  }
  // The manifest of a folder above the executable's is another package's.
  TempDir dir;
  // A manifest naming this package one folder above bin/ does not count, because only the
  // executable's own folder is looked at.
  dir.write("package.json", R"({"name": ")" + own + R"("})");
  EXPECT_FALSE(is_npm_package_executable(dir.write("bin/vexel", "program")));
  // A folder named package.json beside the executable's path is not a manifest.
  fs::create_directories(dir.path() / "folder/package.json");
  EXPECT_FALSE(is_npm_package_executable(dir.path() / "folder/vexel"));
}

// The running executable and the per-user place it is copied to.
class RefreshUserCopy : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so dir must come first, before the paths built from
  // it; the copy's path, folder included, starts out missing.
  TempDir dir;
  fs::path executable = dir.write(fs::path("npm") / platform::executable_file_name("vexel"), "this vexel's program");
  fs::path copy = dir.path() / "home/.local/bin" / platform::executable_file_name("vexel");

  struct Outcome {
    std::optional<fs::path> wired;
    std::vector<std::string> lines;
  };
  // The callback captures outcome by reference, so lines keep the order in which refresh_user_copy
  // reports them.
  Outcome run() const {
    Outcome outcome;
    outcome.wired =
        refresh_user_copy(executable, copy, [&](std::string_view line) { outcome.lines.emplace_back(line); });
    return outcome;
  }
};

TEST_F(RefreshUserCopy, CopiesOrRefreshesAnOlderVexelAndKeepsAnythingElse) {
  const std::string v(k_version);
  const std::string shown = copy.string();
  struct Case {
    std::string name;
    std::function<void()> before;  // what is at the copy's place
    std::string line;
    bool copied;  // the copy holds this vexel's program afterwards
    bool wired;
  };
  // A missing file, an identical program or an older vexel end with this program at the copy. An
  // equal or newer version is kept but still returned as wired. Anything that does not report a
  // vexel version is left untouched, and no path is returned.
  const Case cases[] = {
      {"nothing, nor the folder", [] {}, "Copied vexel " + v + " to " + shown, true, true},
      {"this very program", [&] { fs::permissions(dir.write(copy, "this vexel's program"), fs::perms::owner_all); },
       shown + " is this vexel " + v + " already — nothing to copy.", true, true},
      {"an older vexel", [&] { test::write_stand_in_vexel(copy, "vexel 0.9.0\n"); },
       "Replaced vexel 0.9.0 at " + shown + " with vexel " + v, true, true},
      {"another build of this version", [&] { test::write_stand_in_vexel(copy, "vexel " + v + "\n"); },
       shown + " holds vexel " + v + ", this version — kept.", false, true},
      {"a newer vexel", [&] { test::write_stand_in_vexel(copy, "vexel 99.0.0\n"); },
       shown + " holds vexel 99.0.0, newer than this " + v + " — kept.", false, true},
      {"another program named vexel", [&] { test::write_stand_in_vexel(copy, "vexel: a tool of mine\n"); },
       shown + " is not a vexel program — left as it is, and settings.json too; move it away and run vexel init again.",
       false, false},
      {"a file that is no program", [&] { dir.write(copy, "notes"); },
       shown + " is not a vexel program — left as it is, and settings.json too; move it away and run vexel init again.",
       false, false},
      {"a folder", [&] { fs::create_directories(copy / "inside"); },
       shown + " is not a vexel program — left as it is, and settings.json too; move it away and run vexel init again.",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing home/ resets each case to nothing at all, so the first case also covers creating
    // the missing folders.
    fs::remove_all(dir.path() / "home");
    c.before();
    const bool was_there = fs::exists(copy);
    // A folder has no text to snapshot, so only a regular file is later checked for being
    // unchanged.
    const std::string before = was_there && fs::is_regular_file(copy) ? read_text(copy) : "";
    Outcome outcome = run();
    EXPECT_EQ(outcome.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(outcome.wired, c.wired ? std::optional<fs::path>(copy) : std::nullopt);
    if (c.copied) {
      EXPECT_EQ(read_text(copy), "this vexel's program");
    } else if (was_there && fs::is_regular_file(copy)) {
      EXPECT_EQ(read_text(copy), before) << "a file that is not to be refreshed was changed";
    }
    // The copy is written beside its place and renamed: no temporary file is left.
    for (const auto& entry : fs::directory_iterator(copy.parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// A link in the copy's place (to a vexel the package manager installed, say)
// is replaced by the copy itself; what it leads to stays as it was.
TEST_F(RefreshUserCopy, ALinkInThePlaceIsReplacedNotFollowed) {
  fs::path packaged = dir.path() / "usr/bin" / platform::executable_file_name("vexel");
  test::write_stand_in_vexel(packaged, "vexel 0.9.0\n");
  const std::string packaged_program = read_text(packaged);
  fs::create_directories(copy.parent_path());
  if (!test::make_symlink(packaged, copy)) GTEST_SKIP() << test::k_no_symlinks;
  Outcome outcome = run();
  EXPECT_EQ(outcome.lines, std::vector<std::string>{"Replaced vexel 0.9.0 at " + copy.string() + " with vexel " +
                                                    std::string(k_version)});
  EXPECT_FALSE(fs::is_symlink(copy));
  EXPECT_EQ(read_text(copy), "this vexel's program");
  // The link's target keeps its old program: the link itself is replaced, not written through.
  EXPECT_EQ(read_text(packaged), packaged_program);
}

TEST_F(RefreshUserCopy, AnExecutableThatCannotBeReadChangesNothing) {
  // With the running executable gone, the read fails before anything is created, so the copy's
  // folder must not exist afterwards and nothing is wired.
  fs::remove(executable);
  Outcome outcome = run();
  EXPECT_EQ(outcome.wired, std::nullopt);
  ASSERT_EQ(outcome.lines.size(), 1u);
  // The text after the colon comes from the system, so only the start and end of the line are
  // checked.
  EXPECT_TRUE(outcome.lines[0].starts_with("Could not read " + executable.string() + ": ")) << outcome.lines[0];
  EXPECT_TRUE(outcome.lines[0].ends_with(" — settings.json left as it is.")) << outcome.lines[0];
  EXPECT_FALSE(fs::exists(copy.parent_path()));
}

}  // namespace
}  // namespace vexel
