#include <cstdlib>

#include "platform/env.hpp"
#include "text/unicode.hpp"

namespace vexel::platform {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool env_var_is_set(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace vexel::platform
