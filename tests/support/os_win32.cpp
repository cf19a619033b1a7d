/*
 * Windows values for the same declarations, where a missing file is recognised by its system error
 * code.
 */
#include "support/os.hpp"

namespace vexel::test {

const char* const k_null_device = "NUL";
const std::string_view k_untrusted_certificate = "TLS handshake or certificate check failed: ";
const std::string_view k_request_timed_out = "The operation timed out";

bool says_no_such_file(std::string_view error) {
  // Windows error codes 2 and 3 are file not found and path not found.
  return error.find("(os error 2)") != std::string_view::npos || error.find("(os error 3)") != std::string_view::npos;
}

// Always false: Windows keeps access lists instead of file modes.
bool file_modes_restrict_this_process() { return false; }

}  // namespace vexel::test
