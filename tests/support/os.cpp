/*
 * Makes symbolic links through the error_code overloads of std::filesystem, so a refusal comes
 * back as false instead of an exception.
 */
#include "support/os.hpp"

#include <system_error>

namespace vexel::test {

bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& link, LinkTo kind) {
  std::error_code error;
  // Windows makes links to folders differently, so the folder kind uses the directory call.
  if (kind == LinkTo::folder) {
    std::filesystem::create_directory_symlink(target, link, error);
  } else {
    std::filesystem::create_symlink(target, link, error);
  }
  return !error;
}

}  // namespace vexel::test
