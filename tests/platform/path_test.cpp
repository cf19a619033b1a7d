#include "platform/path.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"
#include "support/run_vexel.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using platform::path_to_utf8;

constexpr const char* k_e_ri = "\xC3\xA9\xE6\x97\xA5";  // é日

TEST(Path, TextAndPathsConvertBothWays) {
  for (std::string text : {std::string(k_e_ri) + "/vexel.toml", std::string("plain"), std::string("")})
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
  test::TempDir dir;
  fs::path file = dir.write(path_from_utf8(std::string(k_e_ri) + ".toml"), "x");
  EXPECT_TRUE(fs::exists(path_from_utf8(path_to_utf8(dir.path()) + "/" + k_e_ri + ".toml")));
  EXPECT_EQ(path_to_utf8(fs::directory_iterator(dir.path())->path().filename()), std::string(k_e_ri) + ".toml");
  EXPECT_EQ(path_to_utf8(file.filename()), std::string(k_e_ri) + ".toml");

  EXPECT_TRUE(platform::is_path_separator('/'));
  EXPECT_FALSE(platform::is_path_separator('_'));
  // A backslash where the system's own separator is one: on Windows.
  EXPECT_EQ(platform::is_path_separator('\\'), fs::path::preferred_separator == '\\');
}

// A user whose folder names are not ASCII: home, workspace, configuration
// file and transcript all hold é日, through a render, explain and uninstall.
TEST(NonAsciiPaths, EveryPathARunTouchesMayHoldThem) {
  test::StandInStarship starship;
  starship.set_output("main\n");
  test::TempDir base;
  const fs::path root = base.path() / path_from_utf8(k_e_ri);
  const fs::path home = root / "home";
  const fs::path project = root / path_from_utf8(std::string("proj ") + k_e_ri);
  const fs::path config = root / path_from_utf8(std::string("config ") + k_e_ri) / "vexel.toml";
  const fs::path transcript = home / ".claude" / "projects" / path_from_utf8(k_e_ri) / "t.jsonl";
  fs::create_directories(project);
  fs::create_directories(transcript.parent_path());
  base.write(config.lexically_relative(base.path()), "lines = ['$vexel.model $git_branch']\n");
  base.write(project.lexically_relative(base.path()) / "vexel.toml", "lines = ['found $vexel.model']\n");
  const std::string session = R"({"workspace": {"current_dir": )" + test::json_string(path_to_utf8(project)) +
                              R"(}, "transcript_path": )" + test::json_string(path_to_utf8(transcript)) +
                              R"(, "model": {"display_name": "Sonnet"}})";
  auto run = [&](std::vector<std::string> args) {
    return test::run_vexel({.args = std::move(args),
                            .stdin_text = session,
                            .env = {{"CLAUDE_HOME", path_to_utf8(home)},
                                    {"HOME", path_to_utf8(home)},
                                    {"PATH", starship.path_with_starship()},
                                    {"NO_COLOR", "1"}}});
  };

  test::RunResult named = run({"--config", path_to_utf8(config)});
  EXPECT_EQ(named.out, "Sonnet main\n") << named.err;
  EXPECT_EQ(starship.cwd(), path_to_utf8(project));
  EXPECT_EQ(test::read_text(transcript.parent_path() / "vexel" / "t-starship-git_branch"), "main");

  EXPECT_EQ(run({}).out, "found Sonnet\n");
  test::RunResult explained = run({"explain"});
  EXPECT_EQ(explained.out.substr(0, explained.out.find('\n')),
            "vexel explain \xE2\x80\x94 using config: " + path_to_utf8(project / "vexel.toml") + " (vexel.toml)");

  test::RunResult removed = run({"uninstall"});
  EXPECT_NE(removed.out.find("Removed 1 vexel cache directory."), std::string::npos) << removed.out;
  EXPECT_FALSE(fs::exists(transcript.parent_path() / "vexel"));
}

}  // namespace
}  // namespace vexel
