// What POSIX systems do with a running program's file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/file.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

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
