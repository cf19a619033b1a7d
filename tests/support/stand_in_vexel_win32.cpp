/*
 * Places a copy of the test helper at the path, with its --version answer in a file beside it.
 */
#include <filesystem>
#include <fstream>

#include "support/helper_program.hpp"
#include "support/stand_in_vexel.hpp"

namespace vexel::test {

void write_stand_in_vexel(const std::filesystem::path& path, std::string_view version_output) {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(test_helper(), path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::path answer = path;
  // The suffix goes on the full name, so vexel.exe gets vexel.exe.version, the helper's own path
  // plus ".version".
  answer += ".version";
  std::ofstream(answer, std::ios::binary | std::ios::trunc) << version_output;
}

}  // namespace vexel::test
