#include "config/home_dir.hpp"

#include "platform/env.hpp"
#include "platform/path.hpp"

namespace vexel {

std::optional<std::filesystem::path> home_variable(const char* name) {
  auto value = platform::env_var(name);
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path = platform::path_from_utf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> resolve_home_dir() {
  // CLAUDE_HOME is taken as written, relative or not: the user named it for vexel and Claude Code alone.
  if (auto value = platform::env_var("CLAUDE_HOME"); value && !value->empty()) return platform::path_from_utf8(*value);
  for (const char* name : {"HOME", "USERPROFILE"}) {
    if (auto home = home_variable(name)) return home;
  }
  return std::nullopt;
}

}  // namespace vexel
