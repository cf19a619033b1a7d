#pragma once

#include <optional>
#include <string>

namespace vexel::platform {

/// The value of an environment variable, or nothing when it is unset or its
/// value is not valid Unicode.
std::optional<std::string> env_var(const char* name);

/// True when the variable is set, whatever its value (even empty or not valid Unicode).
bool env_var_is_set(const char* name);

}  // namespace vexel::platform
