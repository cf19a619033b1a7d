#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace vexel::test {

/// The test helper program (support/helper/test_helper.cpp): a child that
/// behaves as its first argument says, built for every system.
std::filesystem::path test_helper();

/// A run of the test helper with `args`.
platform::ProcessSpec helper_process(std::vector<std::string> args);

/// The newline-ended lines of `text`; an unended last line is left out, as
/// a child killed mid-line leaves it.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace vexel::test
