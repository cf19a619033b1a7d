/*
 * Checks the preset table against the examples/ folder it is generated from, then the one-column
 * --list layout and printing a preset or writing it to a file. It also runs the vexel binary's
 * preset command. Writing over an existing file is refused unless forced, and anything but a
 * regular file is refused outright; each refusal is checked to leave the target as it was.
 */
#include "commands/presets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;

// VEXEL_SOURCE_DIR comes from the build, so the example files are read from the source tree.
const fs::path k_examples = fs::path(VEXEL_SOURCE_DIR) / "examples";

// The embedded texts are generated from examples/ at build time: a build that
// missed a change, or an example that is not a preset, shows here.
TEST(Presets, AreTheExampleFilesByteForByte) {
  std::vector<std::string> names;
  for (const Preset& preset : presets()) {
    names.emplace_back(preset.name);
    EXPECT_EQ(preset.text, read_text(k_examples / (std::string(preset.name) + ".toml"))) << preset.name;
    // Each text opens with its description as a "# " comment line, so the file's first line and
    // the --list description cannot drift apart.
    EXPECT_TRUE(preset.text.starts_with("# " + std::string(preset.description) + "\n")) << preset.name;
    EXPECT_FALSE(preset.description.empty());
    // The list's name column is 11 wide, which leaves 69 columns for the description.
    EXPECT_LE(preset.description.size(), 80u - 11u) << "a --list line fits 80 columns";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"minimal", "plain", "everyday", "powerline", "full"}));
  // The check also runs the other way: every .toml in examples/ must be a known preset, so a stray
  // example fails here.
  for (const auto& entry : fs::directory_iterator(k_examples)) {
    if (entry.path().extension() == ".toml") {
      EXPECT_TRUE(find_preset(entry.path().stem().string())) << entry.path() << " is no preset";
    }
  }

  EXPECT_TRUE(find_preset(k_default_preset));
  // Lookup is exact and case-sensitive, and an empty name finds nothing.
  EXPECT_FALSE(find_preset("Everyday"));
  EXPECT_FALSE(find_preset(""));
  EXPECT_EQ(preset_names(), "minimal, plain, everyday, powerline, full");
}

// The point of the plain preset: nothing in it needs a special font.
TEST(Presets, PlainIsAsciiOnly) {
  std::string_view text = find_preset("plain")->text;
  // The cast to unsigned char matters because plain char may be signed, and a byte of 0x80 or more
  // would then be negative and never match.
  auto wide = std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  EXPECT_EQ(wide, text.end()) << "at byte " << (wide - text.begin());
}

TEST(RunPreset, ListsOnePresetALineInOneColumnLayout) {
  PresetResult result = run_preset({.list = true});
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines;
  // Only lines that end in a newline are collected, so a missing final newline shows up as a count
  // mismatch below.
  for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(result.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), presets().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Preset preset = presets()[i];
    // Names are padded with spaces to 11 columns: "minimal", 7 letters, gets 4 spaces before its
    // description.
    EXPECT_EQ(lines[i].substr(0, 11), std::string(preset.name) + std::string(11 - preset.name.size(), ' '));
    EXPECT_EQ(lines[i].substr(11), preset.description);
  }
}

TEST(RunPreset, PrintsOrWritesAPresetButNeverOverwritesUnasked) {
  EXPECT_EQ(run_preset({.name = "full"}).out, find_preset("full")->text);

  test::TempDir dir;
  const fs::path file = dir.path() / "vexel.toml";
  const std::string shown = file.string();
  PresetResult result = run_preset({.name = "plain", .output = file});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Wrote the plain preset to " + shown + "\n");
  EXPECT_EQ(read_text(file), find_preset("plain")->text);

  dir.write("vexel.toml", "# mine\n");
  result = run_preset({.name = "full", .output = file});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, shown + " already exists — left as it is; add --force to replace it.\n");
  EXPECT_EQ(read_text(file), "# mine\n");

  result = run_preset({.name = "full", .output = file, .force = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_text(file), find_preset("full")->text);

  const fs::path nowhere = dir.path() / "missing/vexel.toml";
  result = run_preset({.name = "full", .output = nowhere});
  EXPECT_EQ(result.status, 1);
  // rfind starting at 0 can only match at the beginning, so this is a prefix check; the system's
  // reason that follows is checked by a helper.
  EXPECT_EQ(result.out.rfind("Could not write " + nowhere.string() + ": ", 0), 0u) << result.out;
  EXPECT_TRUE(test::says_no_such_file(result.out)) << result.out;
}

// --force replaces a regular file, through a link that stays one; a folder
// is never replaced, --force or not.
TEST(RunPreset, ReplacesOnlyARegularFile) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "conf";
  fs::create_directories(folder / "inside");
  // A folder is refused both with and without --force, and its contents survive.
  for (bool force : {false, true}) {
    PresetResult result = run_preset({.name = "full", .output = folder, .force = force});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              folder.string() + " is a folder — left as it is; a preset is written to a regular file only.\n");
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
  }

  const fs::path target = dir.write("dotfiles/vexel.toml", "# mine\n");
  const fs::path link = dir.path() / "vexel.toml";
  if (!test::make_symlink(target, link)) GTEST_SKIP() << test::k_no_symlinks;
  // Forcing through a link writes the target: the link stays a link, and the file it leads to gets
  // the preset.
  EXPECT_EQ(run_preset({.name = "full", .output = link, .force = true}).status, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_text(target), find_preset("full")->text);
}

TEST(PresetProcess, ListsPrintsAndRefusesUnknownNames) {
  test::RunResult list = test::run_vexel({.args = {"preset", "--list"}});
  EXPECT_EQ(list.status, 0);
  // The real binary's list must equal the in-process one, with nothing on stderr.
  EXPECT_EQ(list.out, run_preset({.list = true}).out);
  EXPECT_EQ(list.err, "");

  for (const Preset& preset : presets()) {
    test::RunResult printed = test::run_vexel({.args = {"preset", std::string(preset.name)}});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, preset.text);
  }

  test::RunResult unknown = test::run_vexel({.args = {"preset", "fancy"}});
  // An unknown name is rejected by argument parsing: status 2, nothing on stdout, and stderr
  // starting with the parser's message.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind("error: invalid value 'fancy' for '[NAME]'\n", 0), 0u) << unknown.err;
}

}  // namespace
}  // namespace vexel
