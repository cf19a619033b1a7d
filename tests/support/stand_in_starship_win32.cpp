#include "platform/path.hpp"
#include "support/helper_program.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_starship.hpp"

namespace vexel::test {

// Windows runs no script as a program: a copy of the test helper plays starship.
StandInStarship::StandInStarship() {
  std::filesystem::create_directories(m_dir.path() / "bin");
  std::filesystem::create_directories(m_dir.path() / "record");
  std::filesystem::copy_file(test_helper(), m_dir.path() / "bin" / "starship.exe");
  set_output("");
  set_status(0);
}

std::string StandInStarship::path_with_starship() const {
  return platform::path_to_utf8(m_dir.path() / "bin") + ";" + get_env("PATH").value_or("");
}

}  // namespace vexel::test
