/*
 * Reads POSIX variables with getenv, keeping only valid UTF-8, and finds the cache folder from an
 * absolute XDG_CACHE_HOME or HOME.
 */
#include <cstdlib>

#include "platform/env.hpp"
#include "platform/path.hpp"
#include "text/unicode.hpp"

namespace vexel::platform {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool env_var_is_set(const char* name) { return std::getenv(name) != nullptr; }

std::optional<std::filesystem::path> vexel_cache_folder() {
  // The base directory rules: a relative XDG_CACHE_HOME is ignored.
  if (auto cache = env_var("XDG_CACHE_HOME"); cache && cache->starts_with('/')) return path_from_utf8(*cache) / "vexel";
  // A relative or empty HOME gives nothing rather than a folder under the working directory.
  if (auto home = env_var("HOME"); home && home->starts_with('/')) return path_from_utf8(*home) / ".cache" / "vexel";
  return std::nullopt;
}

}  // namespace vexel::platform
