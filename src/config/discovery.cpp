#include "config/discovery.hpp"

#include <algorithm>
#include <functional>

#include "config/config.hpp"
#include "config/home_dir.hpp"
#include "config/loader.hpp"
#include "log.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::config";

using Kind = ConfigSource::Kind;

// Loads a found file into `found`; a failure is a warning and the default
// configuration, and either way the search ends here.
void load_found(const std::filesystem::path& path, Kind kind, std::string_view warning, DiscoveredConfig& found) {
  found.source = {kind, path};
  const ConfigFile file = kind == Kind::dedicated ? ConfigFile::dedicated : ConfigFile::starship;
  if (auto error = load_config_into(path, file, found.config)) log::warn(k_target, std::string(warning) + *error);
}

// Byte length of the root name ("C:", "//server" on Windows; none on POSIX)
// and whether a root directory follows it. Only the path's first component
// and the separators after it are parsed: that is where a root can be.
std::pair<std::size_t, bool> path_root(std::string_view dir) {
  std::size_t lead = 0;
  while (lead < dir.size() && platform::is_path_separator(dir[lead])) ++lead;
  while (lead < dir.size() && !platform::is_path_separator(dir[lead])) ++lead;
  while (lead < dir.size() && platform::is_path_separator(dir[lead])) ++lead;
  std::filesystem::path head = platform::path_from_utf8(std::string(dir.substr(0, lead)));
  return {platform::path_to_utf8(head.root_name()).size(), head.has_root_directory()};
}

}  // namespace

void for_each_search_folder(std::string_view dir, const std::function<bool(SearchFolder)>& visit) {
  const auto root = path_root(dir);
  const std::size_t root_name = root.first;
  const std::size_t root_end = root_name + (root.second ? 1 : 0);
  // A folder joins a file name with a separator when its text ends in a name.
  auto folder = [&](std::size_t length) {
    return SearchFolder{length, length > root_name && !platform::is_path_separator(dir[length - 1])};
  };
  if (!visit(folder(dir.size()))) return;
  // Only the root, or nothing at all: the path is its own parent.
  auto name_char = std::find_if(dir.begin() + static_cast<std::ptrdiff_t>(root_name), dir.end(),
                                [](char c) { return !platform::is_path_separator(c); });
  if (name_char == dir.end()) return;

  // Each parent ends where the component before the last one ended: a
  // trailing separator stands for an empty last name, a name before the
  // root's end leaves the root, and a single relative name leaves the empty path.
  std::size_t length = dir.size();
  if (platform::is_path_separator(dir[length - 1])) {
    while (platform::is_path_separator(dir[length - 1])) --length;
    if (!visit(folder(length))) return;
  }
  while (length > root_end) {
    while (length > root_name && !platform::is_path_separator(dir[length - 1])) --length;
    while (length > root_end && platform::is_path_separator(dir[length - 1])) --length;
    if (!visit(folder(length))) return;
  }
}

std::string ConfigSource::display() const {
  switch (kind) {
    case Kind::dedicated:
      return platform::path_to_utf8(*path) + " (vexel.toml)";
    case Kind::default_config:
      return "(default — no config file found)";
    default:
      return platform::path_to_utf8(*path);
  }
}

DiscoveredConfig discover_config(const std::optional<std::filesystem::path>& explicit_path,
                                 const std::optional<std::string>& current_dir) {
  DiscoveredConfig found;
  discover_config_into(explicit_path, current_dir, found);
  return found;
}

void discover_config_into(const std::optional<std::filesystem::path>& explicit_path,
                          const std::optional<std::string>& current_dir, DiscoveredConfig& found) {
  if (explicit_path) {
    const ConfigFile file = config_file_named(*explicit_path);
    found.source = {file == ConfigFile::dedicated ? Kind::dedicated : Kind::explicit_path, *explicit_path};
    if (auto error = load_config_into(*explicit_path, file, found.config))
      log::warn(k_target,
                "vexel: failed to load config from " + platform::path_to_utf8(*explicit_path) + ": " + *error);
    return;
  }

  if (current_dir) {
    // The folder itself, then each parent up to the root; a relative path
    // ends with the empty path, whose candidates are the bare file names.
    // Every candidate is the folder's prefix of one buffer and a file name:
    // the folders only get shorter, so the buffer is cut, never rebuilt, and
    // a folder thousands of components deep costs no more than its length.
    std::string candidate = *current_dir;
    auto probe = [&](const SearchFolder& folder, std::string_view name) {
      candidate.resize(folder.length);
      if (folder.separated) candidate += static_cast<char>(std::filesystem::path::preferred_separator);
      candidate += name;
      return platform::entry_exists(candidate);
    };
    bool loaded = false;
    for_each_search_folder(*current_dir, [&](SearchFolder folder) {
      if (probe(folder, "vexel.toml")) {
        load_found(platform::path_from_utf8(candidate), Kind::dedicated,
                   "vexel: failed to load dedicated config: ", found);
        loaded = true;
      } else if (probe(folder, "starship.toml")) {
        load_found(platform::path_from_utf8(candidate), Kind::project_local,
                   "vexel: failed to load project-local config: ", found);
        loaded = true;
      }
      return !loaded;
    });
    if (loaded) return;
  }

  if (auto home = resolve_home_dir()) {
    std::filesystem::path config_dir = *home / ".config";
    if (auto candidate = config_dir / "vexel.toml"; platform::file_info(candidate))
      return load_found(candidate, Kind::dedicated, "vexel: failed to load global dedicated config: ", found);
    if (auto candidate = config_dir / "starship.toml"; platform::file_info(candidate))
      return load_found(candidate, Kind::global, "vexel: failed to load global config: ", found);
  }

  log::debug(k_target, "no config file found; using default VexelConfig");
}

}  // namespace vexel
