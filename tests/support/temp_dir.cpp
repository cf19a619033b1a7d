/*
 * Creates a private temporary folder under a random name, writes files into it, and on destruction
 * removes it with everything in it; read_text reads any file back whole.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/file.hpp"

namespace vexel::test {

TempDir::TempDir() {
  // A name nobody can guess, created exclusively and private, on every platform.
  for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("vexel-test-" + platform::random_name_part());
    std::error_code error;
    // create_directory gives false when the name is taken, so a clash just tries another of the
    // 100 names.
    if (!std::filesystem::create_directory(candidate, error)) continue;
    std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
    // The resolved path, links in the temporary folder's path followed, is what path() returns.
    m_path = std::filesystem::canonical(candidate);
  }
  if (m_path.empty()) throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Undo read-only folders that tests make, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Linked folders are skipped, since changing permissions through a link would change its
    // target outside this folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  }
  // Errors are ignored: whatever cannot be removed stays, and the destructor does not throw.
  std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative, std::string_view content) const {
  std::filesystem::path full = m_path / relative;
  std::filesystem::create_directories(full.parent_path());
  // An ofstream truncates an existing file; when it cannot open, nothing is written, no error is
  // reported, and the path still comes back.
  std::ofstream(full, std::ios::binary) << content;
  return full;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // When the file cannot be opened nothing is copied, so the result is "".
  out << in.rdbuf();
  return out.str();
}

}  // namespace vexel::test
