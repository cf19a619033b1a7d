#pragma once

// Test support for the Windows build only.

namespace vexel::test {

/// True when the tests run under Wine rather than Windows. What Wine cannot
/// show (links, access lists, deleting a running program) is skipped there
/// with the reason printed.
bool running_under_wine();

}  // namespace vexel::test
