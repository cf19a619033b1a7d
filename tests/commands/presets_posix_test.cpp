// A system's node at the output path, which only POSIX makes in a test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// A FIFO stands in for a device such as /dev/null: refused, --force or not,
// named directly or through a link.
TEST(PresetProcessPosix, NeverReplacesAFifo) {
  test::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir.path() / "link");
  for (const fs::path& output : {fifo, dir.path() / "link"}) {
    test::RunResult result = test::run_vexel({.args = {"preset", "minimal", "-o", output.string(), "--force"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, output.string() +
                              " is not a regular file — left as it is; a preset is written to a regular file only.\n");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace vexel
