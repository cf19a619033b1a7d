/*
 * Copies argv as given, skipping the program name; argc 0 gives an empty list.
 */
#include "platform/arguments.hpp"

namespace vexel::platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace vexel::platform
