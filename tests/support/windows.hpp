#pragma once

// Test support for the Windows build only.

#include <filesystem>

namespace vexel::test {

/// The test helper program (support/windows/test_helper.cpp).
std::filesystem::path test_helper();

/// True when the tests run under Wine rather than Windows. What Wine cannot
/// show (links, access lists, deleting a running program) is skipped there
/// with the reason printed.
bool running_under_wine();

}  // namespace vexel::test
