#pragma once

#include <filesystem>

namespace vexel::test {

/// The test helper program (support/helper/test_helper.cpp): a child that
/// behaves as its first argument says, built for every system.
std::filesystem::path test_helper();

}  // namespace vexel::test
