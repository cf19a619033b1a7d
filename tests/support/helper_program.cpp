/*
 * Gives the helper program's path from the UTF-8 text the build puts in VEXEL_TEST_HELPER.
 */
#include "support/helper_program.hpp"

#include "platform/path.hpp"

#ifndef VEXEL_TEST_HELPER
#error "VEXEL_TEST_HELPER must name the test helper program"
#endif

namespace vexel::test {

std::filesystem::path test_helper() { return platform::path_from_utf8(VEXEL_TEST_HELPER); }

}  // namespace vexel::test
