// The configurations shipped in examples/ load, and name only modules that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config.hpp"
#include "context.hpp"
#include "modules/mod.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

fs::path examples_dir() { return fs::path(__FILE__).parent_path().parent_path() / "examples"; }

// The `$vexel.` tokens of a line template; a name ends at a blank, "$" or "[".
std::vector<std::string> native_tokens(const std::string& line) {
  std::vector<std::string> names;
  for (auto at = line.find("$vexel."); at != std::string::npos; at = line.find("$vexel.", at + 1)) {
    auto end = line.find_first_of(" \t$[", at + 1);
    names.push_back(line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
  }
  return names;
}

TEST(Examples, LoadInEitherFileRoleAndNameKnownModules) {
  for (const char* name : {"minimal.toml", "everyday.toml", "full.toml"}) {
    SCOPED_TRACE(name);
    fs::path path = examples_dir() / name;
    // Shown with --config under their own names (a starship-style file), and
    // meant to be copied to ~/.config/vexel.toml as they are.
    auto as_starship = load_starship_config(path);
    auto as_dedicated = load_dedicated_config(path);
    ASSERT_TRUE(as_starship) << as_starship.error();
    ASSERT_TRUE(as_dedicated) << as_dedicated.error();
    ASSERT_TRUE(as_starship->lines);
    EXPECT_FALSE(as_starship->lines->empty());
    EXPECT_EQ(as_starship->lines, as_dedicated->lines);

    std::size_t tokens = 0;
    for (const std::string& line : *as_starship->lines) {
      for (const std::string& token : native_tokens(line)) {
        ++tokens;
        EXPECT_NE(std::find(NATIVE_MODULE_NAMES.begin(), NATIVE_MODULE_NAMES.end(), token), NATIVE_MODULE_NAMES.end())
            << token;
      }
    }
    EXPECT_GT(tokens, 0u);
  }
}

TEST(Examples, SessionParses) {
  auto context = parse_session(test::read_text(examples_dir() / "session.json"));
  ASSERT_TRUE(context) << context.error();
  EXPECT_TRUE(context->model);
}

}  // namespace
}  // namespace vexel
