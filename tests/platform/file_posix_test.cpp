// What POSIX does with files: FIFOs, devices, modes.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace vexel::platform
