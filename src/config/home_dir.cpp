#include "config/home_dir.hpp"

#include "platform/env.hpp"
#include "platform/path.hpp"

namespace vexel {

std::optional<std::filesystem::path> resolve_home_dir() {
  for (const char* name : {"CLAUDE_HOME", "HOME", "USERPROFILE"}) {
    auto value = platform::env_var(name);
    if (value && !value->empty()) return platform::path_from_utf8(*value);
  }
  return std::nullopt;
}

}  // namespace vexel
