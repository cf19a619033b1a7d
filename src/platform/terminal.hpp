#pragma once

namespace vexel::platform {

/// True when standard input is an interactive terminal rather than a pipe or file.
bool stdin_is_terminal();

}  // namespace vexel::platform
