#include "support/helper_program.hpp"

#include "platform/path.hpp"

#ifndef VEXEL_TEST_HELPER
#error "VEXEL_TEST_HELPER must name the test helper program"
#endif

namespace vexel::test {

std::filesystem::path test_helper() { return platform::path_from_utf8(VEXEL_TEST_HELPER); }

platform::ProcessSpec helper_process(std::vector<std::string> args) {
  return {.program = platform::path_to_utf8(test_helper()), .args = std::move(args)};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace vexel::test
