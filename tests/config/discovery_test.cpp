#include "config/discovery.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/loader.hpp"
#include "log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// A home and a project tree, with the environment pointing at the home.
class DiscoverConfig : public ::testing::Test {
 protected:
  TempDir home;
  TempDir tree;
  ScopedEnv claude_home{"CLAUDE_HOME", std::nullopt};
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv profile{"USERPROFILE", std::nullopt};
  log::Capture capture;

  DiscoveredConfig discover(const std::filesystem::path& dir) { return discover_config(std::nullopt, dir.string()); }
};

TEST_F(DiscoverConfig, NearestProjectFileWinsOverTheHomeFile) {
  tree.write("proj/starship.toml", "[vexel.model]\nstyle = 'project'");
  std::filesystem::create_directories(tree.path() / "proj/sub");
  home.write(".config/vexel.toml", "[model]\nstyle = 'home'");
  auto found = discover(tree.path() / "proj/sub");
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::project_local);
  EXPECT_EQ(found.source.path, tree.path() / "proj/starship.toml");
  EXPECT_EQ(found.config.model->style, "project");
}

TEST_F(DiscoverConfig, VexelTomlBeatsStarshipTomlInTheSameFolder) {
  tree.write("starship.toml", "[vexel.model]\nstyle = 'starship'");
  tree.write("vexel.toml", "[model]\nstyle = 'dedicated'");
  auto found = discover(tree.path());
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_EQ(found.config.model->style, "dedicated");
  EXPECT_EQ(found.source.display(), (tree.path() / "vexel.toml").string() + " (vexel.toml)");
}

TEST_F(DiscoverConfig, FirstFoundFileEndsTheSearchEvenWithoutAVexelTable) {
  tree.write("starship.toml", "add_newline = false");
  home.write(".config/vexel.toml", "[model]\nstyle = 'home'");
  auto found = discover(tree.path());
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::project_local);
  EXPECT_FALSE(found.config.model);
}

TEST_F(DiscoverConfig, BrokenFilesWarnAndGiveTheDefault) {
  tree.write("vexel.toml", "[model\n");
  auto found = discover(tree.path());
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_FALSE(found.config.model);
  auto warnings = capture.messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("vexel: failed to load dedicated config: malformed TOML in ", 0), 0u) << warnings[0];

  TempDir other;
  std::filesystem::create_directories(other.path() / "vexel.toml");  // a folder is found, then fails to read
  auto folder = discover(other.path());
  EXPECT_EQ(folder.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_EQ(capture.messages(log::Level::warn)
                .back()
                .rfind("vexel: failed to load dedicated config: cannot read config file ", 0),
            0u);

  TempDir third;
  third.write("starship.toml", "[vexel]\nlines = 1");
  discover(third.path());
  EXPECT_EQ(capture.messages(log::Level::warn).back().rfind("vexel: failed to load project-local config: ", 0), 0u);
}

TEST_F(DiscoverConfig, FallsBackToTheHomeConfigFolder) {
  home.write(".config/starship.toml", "[vexel.model]\nstyle = 'global'");
  auto found = discover(tree.path());
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::global);
  EXPECT_EQ(found.config.model->style, "global");

  home.write(".config/vexel.toml", "[vexel]\nlines = 2");
  auto broken = discover_config(std::nullopt, std::nullopt);
  EXPECT_EQ(broken.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_EQ(capture.messages(log::Level::warn).back().rfind("vexel: failed to load global dedicated config: ", 0), 0u);
}

TEST_F(DiscoverConfig, TheFirstUsableHomeVariableWinsEvenWithoutItsConfigFolder) {
  home.write(".config/vexel.toml", "[model]\nstyle = 'home'");
  TempDir claude;
  ScopedEnv set{"CLAUDE_HOME", claude.path().string()};
  EXPECT_EQ(discover(tree.path()).source.kind, ConfigSource::Kind::default_config);
  ScopedEnv empty{"CLAUDE_HOME", ""};
  EXPECT_EQ(discover(tree.path()).source.kind, ConfigSource::Kind::dedicated);
}

TEST_F(DiscoverConfig, NothingFoundIsTheDefaultWithADebugEvent) {
  auto found = discover(tree.path());
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::default_config);
  EXPECT_EQ(found.source.display(), "(default — no config file found)");
  EXPECT_EQ(capture.messages(log::Level::debug).back(), "no config file found; using default VexelConfig");
}

TEST_F(DiscoverConfig, ExplicitPathSkipsTheSearch) {
  tree.write("vexel.toml", "[model]\nstyle = 'tree'");
  auto dedicated = discover_config(tree.write("a/vexel.toml", "[model]\nstyle = 'explicit'"), tree.path().string());
  EXPECT_EQ(dedicated.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_EQ(dedicated.config.model->style, "explicit");

  auto starship_style = discover_config(tree.write("b/Vexel.toml", "[vexel.model]\nstyle = 'upper'"), std::nullopt);
  EXPECT_EQ(starship_style.source.kind, ConfigSource::Kind::explicit_path);
  EXPECT_EQ(starship_style.config.model->style, "upper");

  auto missing = discover_config(tree.path() / "missing.toml", tree.path().string());
  EXPECT_EQ(missing.source.kind, ConfigSource::Kind::explicit_path);
  EXPECT_FALSE(missing.config.model);
  EXPECT_EQ(
      capture.messages(log::Level::warn)
          .back()
          .rfind("vexel: failed to load config from " + (tree.path() / "missing.toml").string() + ": cannot read", 0),
      0u);
}

TEST_F(DiscoverConfig, RelativeDirectoriesEndWithTheBareNames) {
  tree.write("vexel.toml", "[model]\nstyle = 'cwd'");
  std::filesystem::create_directories(tree.path() / "proj/sub");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(tree.path());
  auto relative = discover(std::filesystem::path("proj/sub"));
  auto empty = discover_config(std::nullopt, std::string());
  std::filesystem::current_path(old);
  EXPECT_EQ(relative.source.path, std::filesystem::path("vexel.toml"));
  EXPECT_EQ(relative.config.model->style, "cwd");
  EXPECT_EQ(empty.source.path, std::filesystem::path("vexel.toml"));
}

// Documents the TOML library cannot survive (a stack overflow, undefined
// behaviour) read as malformed TOML, with the usual fallback.
TEST_F(DiscoverConfig, DocumentsTheTomlLibraryCannotSurviveAreMalformed) {
  std::string deep_key = "[vexel]\nk";
  for (int i = 0; i < 100000; ++i) deep_key += ".k";
  const std::pair<std::string, std::string> cases[] = {
      {deep_key + " = 1\n", "keys, tables and arrays nested deeper than 128 levels at line 2, column 253"},
      {"[vexel]\nlines = ['x']\xC2\xA0\n",
       "unexpected character U+00A0 outside a string or comment at line 2, column 14"},
  };
  for (const auto& [text, reason] : cases) {
    auto path = tree.write("vexel.toml", text);
    auto loaded = load_dedicated_config(path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "malformed TOML in " + path.string() + ": " + reason);

    capture.clear();
    auto found = discover(tree.path());
    EXPECT_EQ(found.source.kind, ConfigSource::Kind::dedicated);
    EXPECT_FALSE(found.config.lines);
    EXPECT_EQ(capture.messages(log::Level::warn),
              std::vector<std::string>{"vexel: failed to load dedicated config: " + loaded.error()});
  }
}

TEST_F(DiscoverConfig, ADeepFolderIsSearchedUpToTheFileAtItsTop) {
  tree.write("vexel.toml", "[model]\nstyle = 'top'");
  std::string deep = (tree.path() / "missing").string();
  for (int i = 0; i < 40000; ++i) deep += "/a";
  auto found = discover_config(std::nullopt, deep);
  EXPECT_EQ(found.source.kind, ConfigSource::Kind::dedicated);
  EXPECT_EQ(found.source.path, tree.path() / "vexel.toml");
  EXPECT_EQ(found.config.model->style, "top");
}

// The folders searched are the chain of parent_path() calls, to the byte,
// for every short path over the characters that matter to the path library.
TEST(SearchFolders, MatchTheParentChainOfAFilesystemPath) {
  std::string alphabet = "/a.";
  if (std::filesystem::path::preferred_separator != '/') alphabet += "\\C:";
  std::vector<std::string> texts{""};
  for (std::size_t length = 1, first = 0; length <= 6; ++length) {
    std::size_t last = texts.size();
    for (std::size_t i = first; i < last; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    first = last;
  }
  for (const std::string& text : texts) {
    std::vector<std::string> expected;
    for (std::filesystem::path dir(text);;) {
      expected.push_back((dir / "x").string());
      std::filesystem::path parent = dir.parent_path();
      if (parent == dir) break;
      dir = std::move(parent);
    }
    std::vector<std::string> actual;
    for_each_search_folder(text, [&](SearchFolder folder) {
      std::string candidate = text.substr(0, folder.length);
      if (folder.separated) candidate += static_cast<char>(std::filesystem::path::preferred_separator);
      actual.push_back(candidate + "x");
      return true;
    });
    // A run of leading slashes is the root, but the standard libraries
    // differ on how much of it a parent keeps ("/" or the whole run); on
    // POSIX every such spelling names the same folder.
    if (std::filesystem::path::preferred_separator == '/') {
      auto one_leading_slash = [](std::string& candidate) {
        std::size_t slashes = candidate.find_first_not_of('/');
        if (slashes != std::string::npos && slashes > 1) candidate.erase(0, slashes - 1);
      };
      std::for_each(expected.begin(), expected.end(), one_leading_slash);
      std::for_each(actual.begin(), actual.end(), one_leading_slash);
    }
    ASSERT_EQ(actual, expected) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace vexel
