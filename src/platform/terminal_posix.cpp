#include "platform/terminal.hpp"

#include <unistd.h>

namespace vexel::platform {

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace vexel::platform
