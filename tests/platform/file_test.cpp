#include "platform/file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/os.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> entries(fs::directory_iterator(folder), {});
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Only regular files are read, never more than the bound: nothing planted at a
// name can hang a render or exhaust its memory.
TEST(ReadFile, ReadsRegularFilesWithinTheirBound) {
  TempDir dir;
  auto small = dir.write("small", "0123456789");

  struct Case {
    fs::path path;
    std::size_t max_bytes;
    std::string expected;  // the content, or "error: " and the error text
  };
  const Case cases[] = {
      {small, 10, "0123456789"},
      {dir.write("empty", ""), 0, ""},
      {small, 9, "error: larger than 9 bytes"},
      {dir.path(), 64, "error: not a regular file"},
      {test::k_null_device, 64, "error: not a regular file"},
  };
  for (const auto& c : cases) {
    auto content = read_file(c.path, c.max_bytes);
    EXPECT_EQ(content ? *content : "error: " + content.error(), c.expected) << c.path;
  }
  auto missing = read_file(dir.path() / "missing", 64);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(test::says_no_such_file(missing.error())) << missing.error();
}

TEST(ReplaceFile, ReplacesTheContent) {
  TempDir dir;
  auto path = dir.write("settings.json", "old content, longer than the new");
  ASSERT_TRUE(replace_file(path, "new", LinkAtPath::follow, Durability::sync));
  EXPECT_EQ(read_text(path), "new");

  auto fresh = dir.path() / "fresh";
  ASSERT_TRUE(replace_file(fresh, "made"));
  EXPECT_EQ(read_text(fresh), "made");
  EXPECT_EQ(entries_of(dir.path()), (std::vector<fs::path>{fresh, path}));
}

TEST(ReplaceFile, LinksAreReplacedOrFollowedAsAsked) {
  TempDir dir;
  auto target = dir.write("target", "target content");
  auto link = dir.path() / "link";
  if (!test::make_symlink(target, link)) GTEST_SKIP() << test::k_no_symlinks;

  // A cache never writes through a link planted at its name.
  ASSERT_TRUE(replace_file(link, "cache", LinkAtPath::replace));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read_text(link), "cache");
  EXPECT_EQ(read_text(target), "target content");

  // The user's own linked file keeps its link; the target changes.
  fs::remove(link);
  fs::create_symlink(target, link);
  ASSERT_TRUE(replace_file(link, "settings", LinkAtPath::follow));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_text(target), "settings");
}

TEST(ReplaceFile, AFailureLeavesTheOldContentAndNoTemporaryFile) {
  TempDir dir;
  auto path = dir.write("file", "old");
  // A folder in the way of the rename: the temporary file is written, the rename fails.
  auto folder = dir.path() / "folder";
  fs::create_directories(folder / "inside");
  EXPECT_FALSE(replace_file(folder, "new"));
  EXPECT_EQ(entries_of(dir.path()), (std::vector<fs::path>{path, folder}));

  // No folder to hold the temporary file.
  auto result = replace_file(dir.path() / "missing/file", "new");
  ASSERT_FALSE(result);
  EXPECT_TRUE(test::says_no_such_file(result.error())) << result.error();
  EXPECT_EQ(read_text(path), "old");
}

// Every missing folder on the way is made; what is already there is left as it is.
TEST(CreateFolders, MakesEveryMissingFolder) {
  TempDir dir;
  dir.write("kept/file", "x");
  const fs::path cases[] = {
      dir.path() / "a/b/c",
      dir.path() / "a/b/c",  // again: nothing to do
      dir.path() / "kept",  dir.path() / "trailing/", dir.path() / "x/../y",
      fs::path(),  // the working folder
  };
  for (const auto& path : cases) {
    auto made = create_folders(path);
    EXPECT_TRUE(made) << path << ": " << made.error();
  }
  // Only "y" after "x/..": Windows resolves ".." in the text, POSIX makes "x" first.
  for (const char* folder : {"a/b/c", "kept", "trailing", "y"})
    EXPECT_TRUE(fs::is_directory(dir.path() / folder)) << folder;
  EXPECT_EQ(read_text(dir.path() / "kept/file"), "x");
}

TEST(CreateFolders, ALinkToAFolderIsAFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "real/b");
  if (!test::make_symlink(dir.path() / "real", dir.path() / "link", test::LinkTo::folder))
    GTEST_SKIP() << test::k_no_symlinks;
  EXPECT_TRUE(create_folders(dir.path() / "link"));
  EXPECT_TRUE(create_folders(dir.path() / "link/b/new"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "real/b/new"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
}

TEST(CreateFolders, AFileInTheWayIsAnError) {
  TempDir dir;
  auto file = dir.write("file", "x");
  for (const fs::path& path : {file, file / "sub", file / "sub/deeper"}) {
    EXPECT_FALSE(create_folders(path)) << path;
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  EXPECT_EQ(entries_of(dir.path()), std::vector<fs::path>{file});
}

// Each temporary file gets a name of its own that nobody could foresee, and
// is never made where the folder is missing.
TEST(CreateTemporaryFile, MakesANewFileUnderARandomName) {
  TempDir dir;
  std::set<fs::path> made;
  for (const char* content : {"first", "second", ""}) {
    auto path = create_temporary_file(dir.path(), "vexel_starship_", ".toml", content);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path->parent_path(), dir.path());
    std::string name = path->filename().string();
    ASSERT_EQ(name.size(), std::string("vexel_starship_.toml").size() + 16) << name;
    EXPECT_TRUE(name.starts_with("vexel_starship_") && name.ends_with(".toml")) << name;
    EXPECT_EQ(name.substr(15, 16).find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    EXPECT_EQ(read_text(*path), content);
    made.insert(*path);
  }
  EXPECT_EQ(made.size(), 3u);
  EXPECT_EQ(entries_of(dir.path()), std::vector<fs::path>(made.begin(), made.end()));

  auto missing = create_temporary_file(dir.path() / "missing", "t", "", "x");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(test::says_no_such_file(missing.error())) << missing.error();
}

TEST(RandomNamePart, IsSixteenHexDigitsAndDiffersEachTime) {
  std::string first = random_name_part(), second = random_name_part();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vexel::platform
