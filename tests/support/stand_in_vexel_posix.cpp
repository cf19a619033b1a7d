/*
 * Writes a shell script that prints the given bytes exactly, with no newline added.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "support/stand_in_vexel.hpp"

namespace vexel::test {

void write_stand_in_vexel(const std::filesystem::path& path, std::string_view version_output) {
  std::string quoted = "'";
  // Each single quote becomes '\'' so the whole text stays one quoted literal: it's becomes
  // 'it'\''s'.
  for (char c : version_output) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\nprintf '%s' " << quoted << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace vexel::test
