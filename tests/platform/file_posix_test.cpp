// What POSIX does with files: FIFOs, devices, modes, running programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// A file longer than its size says (as the kernel's own files are, which say
// 0) is read to its end, and still never past the bound.
TEST(ReadFilePosix, ReadsPastTheSizeTheFileGave) {
  const fs::path status = "/proc/self/status";
  if (!fs::exists(status)) GTEST_SKIP() << "no " << status << " here";
  auto whole = read_file(status, 1 << 20);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_TRUE(whole->starts_with("Name:")) << *whole;
  EXPECT_TRUE(whole->ends_with("\n")) << "read to its end";
  auto bounded = read_file(status, 16);
  ASSERT_FALSE(bounded);
  EXPECT_EQ(bounded.error(), "larger than 16 bytes");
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

// True once the program file `path` runs: the system refuses to open it for
// writing (ETXTBSY), so a copy written in place would fail.
bool runs(const fs::path& path) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < guard) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ETXTBSY) return true;
    if (fd >= 0) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The copy `vexel init` refreshes may be rendering a status line right then.
TEST(InstallProgramPosix, ARunningProgramIsReplaced) {
  TempDir dir;
  auto program = dir.path() / "vexel";
  auto sleep = read_file("/bin/sleep", 64 << 20);
  ASSERT_TRUE(sleep) << sleep.error();
  ASSERT_TRUE(install_program(program, *sleep));
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), "vexel", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(runs(program));

  EXPECT_TRUE(install_program(program, "#!/bin/sh\necho new\n"));
  EXPECT_EQ(read_text(program), "#!/bin/sh\necho new\n");
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program still runs";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace vexel::platform
