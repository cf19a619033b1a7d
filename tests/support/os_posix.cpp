/*
 * POSIX values: the null device, the HTTPS client's error prefixes, and checks on the error text
 * and the effective user id.
 */
#include <unistd.h>

#include "support/os.hpp"

namespace vexel::test {

const char* const k_null_device = "/dev/null";
const std::string_view k_untrusted_certificate = "curl: (60) SSL certificate problem: ";
const std::string_view k_request_timed_out = "curl: (28) ";

bool says_no_such_file(std::string_view error) { return error.find("No such file") != std::string_view::npos; }

// Root, with effective user id 0, passes mode checks, so modes keep it out of nothing.
bool file_modes_restrict_this_process() { return ::geteuid() != 0; }

}  // namespace vexel::test
