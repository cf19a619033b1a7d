#include "platform/file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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
  std::vector<Case> cases = {
      {small, 10, "0123456789"},
      {dir.write("empty", ""), 0, ""},
      {small, 9, "error: larger than 9 bytes"},
      {dir.path(), 64, "error: not a regular file"},
  };
#ifdef _WIN32
  cases.push_back({"NUL", 64, "error: not a regular file"});
#else
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero-link");
  fs::create_symlink(small, dir.path() / "small-link");
  cases.push_back({dir.path() / "small-link", 64, "0123456789"});
  cases.push_back({dir.path() / "fifo", 64, "error: not a regular file"});
  cases.push_back({"/dev/zero", 1 << 20, "error: not a regular file"});
  cases.push_back({dir.path() / "zero-link", 1 << 20, "error: not a regular file"});
#endif
  for (const auto& c : cases) {
    auto content = read_file(c.path, c.max_bytes);
    EXPECT_EQ(content ? *content : "error: " + content.error(), c.expected) << c.path;
  }
  auto missing = read_file(dir.path() / "missing", 64);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(test::says_no_such_file(missing.error())) << missing.error();
}

TEST(ReplaceFile, ReplacesTheContentAndKeepsThePermissions) {
  TempDir dir;
  auto path = dir.write("settings.json", "old content, longer than the new");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(replace_file(path, "new", LinkAtPath::follow, Durability::sync));
  EXPECT_EQ(read_text(path), "new");
#ifndef _WIN32  // Windows keeps access lists, not modes: file_win32_test.cpp
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif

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

TEST(InstallProgram, PutsTheProgramInPlaceAsOneStep) {
  TempDir dir;
  auto path = dir.path() / ("vexel" + std::string(test::k_executable_suffix));
  ASSERT_TRUE(install_program(path, "first"));
  EXPECT_EQ(read_text(path), "first");
#ifndef _WIN32  // Windows runs any file it may read
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
#endif
  ASSERT_TRUE(install_program(path, "second"));
  EXPECT_EQ(read_text(path), "second");
  EXPECT_EQ(entries_of(dir.path()), std::vector<fs::path>{path});

  // A link in the place is replaced itself; what it leads to stays.
  auto target = dir.write("elsewhere/vexel", "packaged");
  fs::remove(path);
  if (test::make_symlink(target, path)) {
    ASSERT_TRUE(install_program(path, "third"));
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_text(path), "third");
    EXPECT_EQ(read_text(target), "packaged");
  }

  auto result = install_program(dir.path() / "missing" / "vexel", "x");
  ASSERT_FALSE(result);
  EXPECT_TRUE(test::says_no_such_file(result.error())) << result.error();
}

TEST(RandomNamePart, IsSixteenHexDigitsAndDiffersEachTime) {
  std::string first = random_name_part(), second = random_name_part();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vexel::platform
