#include <unistd.h>

#include "platform/terminal.hpp"

namespace vexel::platform {

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace vexel::platform
