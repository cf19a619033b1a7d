// What POSIX does with files: FIFOs, devices, modes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

// Nothing planted at a name, a FIFO or a link to an endless device, can hang
// a render or exhaust its memory; a link to a regular file is read through.
TEST(ReadFilePosix, ReadsNoFifoOrDeviceBehindAnyName) {
  TempDir dir;
  auto small = dir.write("small", "0123456789");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero-link");
  fs::create_symlink(small, dir.path() / "small-link");
  const std::pair<fs::path, std::string> cases[] = {
      {dir.path() / "small-link", "0123456789"},
      {dir.path() / "fifo", "error: not a regular file"},
      {"/dev/zero", "error: not a regular file"},
      {dir.path() / "zero-link", "error: not a regular file"},
  };
  for (const auto& [path, expected] : cases) {
    auto content = read_file(path, 1 << 20);
    EXPECT_EQ(content ? *content : "error: " + content.error(), expected) << path;
  }
}

fs::perms mode_of(const fs::path& path) { return fs::symlink_status(path).permissions(); }

// The settings file of someone who made it private stays private.
TEST(ReplaceFilePosix, KeepsTheMode) {
  TempDir dir;
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    auto path = dir.write("settings.json", "old");
    fs::permissions(path, mode);
    ASSERT_TRUE(replace_file(path, "new", LinkAtPath::follow, Durability::sync));
    EXPECT_EQ(read_text(path), "new");
    EXPECT_EQ(mode_of(path), mode);
  }
}

// A FIFO (like a device: as root, /dev/null itself would go) or a folder at
// the name, or at the end of a link, is never renamed over; no temporary
// file is left beside it.
TEST(ReplaceFilePosix, ReplacesNothingButARegularFile) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir.path() / "fifo-link");
  fs::create_directory(dir.path() / "folder");
  const std::pair<fs::path, LinkAtPath> cases[] = {
      {fifo, LinkAtPath::follow},
      {fifo, LinkAtPath::replace},
      {dir.path() / "fifo-link", LinkAtPath::follow},
      {dir.path() / "folder", LinkAtPath::replace},
  };
  for (const auto& [path, link] : cases) {
    auto replaced = replace_file(path, "new", link);
    ASSERT_FALSE(replaced) << path;
    EXPECT_EQ(replaced.error(), "not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
  // A link in a shared folder is replaced itself, never followed.
  ASSERT_TRUE(replace_file(dir.path() / "fifo-link", "new", LinkAtPath::replace));
  EXPECT_EQ(read_text(dir.path() / "fifo-link"), "new");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// New files in shared folders are the user's alone, and are never made
// through a link planted at the name, not even one that leads nowhere yet.
TEST(CreateNewFilePosix, IsExclusiveAndReadableByTheUserAlone) {
  TempDir dir;
  auto path = dir.path() / "new";
  ASSERT_TRUE(create_new_file(path, "content"));
  EXPECT_EQ(mode_of(path), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(create_new_file(path, "again"));
  EXPECT_EQ(read_text(path), "content");

  auto dangling = dir.path() / "dangling";
  fs::create_symlink(dir.path() / "target", dangling);
  EXPECT_FALSE(create_new_file(dangling, "planted"));
  EXPECT_FALSE(fs::exists(dir.path() / "target"));

  auto temporary = create_temporary_file(dir.path(), "t-", "", "secret");
  ASSERT_TRUE(temporary) << temporary.error();
  EXPECT_EQ(mode_of(*temporary), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(CreateFoldersPosix, ReportsTheSystemsReason) {
  TempDir dir;
  auto file = dir.write("file", "x");
  auto result = create_folders(file / "sub");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
  result = create_folders(file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");

  if (::geteuid() == 0) return;  // modes restrict everyone but root
  fs::create_directories(dir.path() / "locked");
  fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  result = create_folders(dir.path() / "locked/a/b");
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace vexel::platform
