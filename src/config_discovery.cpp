/*
 * Finds and loads the configuration for a run, in a fixed order. An explicit path wins outright.
 * Otherwise the current directory and then each ancestor is searched for vexel.toml, then
 * starship.toml. After that comes .config under the first non-empty of CLAUDE_HOME, HOME and
 * USERPROFILE. A file named vexel.toml is read by the dedicated loader and any other by the
 * starship loader. A found file that fails to load logs a warning and yields the default
 * configuration, but its source is still returned. With nothing found, the default configuration
 * comes back with a default-constructed source.
 */
#include "config.hpp"
#include "log.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"

namespace vexel {
namespace {

// Target under which this file's warnings and debug events are logged and filtered.
constexpr std::string_view k_target = "vexel::config";

// An entry counts as present whenever file_info yields a value; what kind of entry it is does not
// matter here.
bool entry_exists(const std::filesystem::path& path) { return platform::file_info(path).has_value(); }

using Kind = ConfigSource::Kind;

// Loads a found file; a failure is a warning and the default configuration,
// and either way the search ends here.
DiscoveredConfig load_found(const std::filesystem::path& path, Kind kind, std::string_view warning) {
  // Only Kind::dedicated selects the dedicated loader; project_local and global files go through
  // the starship loader.
  auto config = kind == Kind::dedicated ? load_dedicated_config(path) : load_starship_config(path);
  if (!config) {
    log::warn(k_target, std::string(warning) + config.error());
    // The source is kept even on failure, so a caller can still name the file that was meant.
    return {VexelConfig{}, {kind, path}};
  }
  return {std::move(*config), {kind, path}};
}

}  // namespace

// Every kind except default_config dereferences the path, so those sources must carry one.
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

bool is_dedicated_config_path(const std::filesystem::path& path) {
  // "dir/vexel.toml/" still ends in the component vexel.toml.
  std::filesystem::path name = path.filename();
  if (name.empty()) name = path.parent_path().filename();
  return name == "vexel.toml";
}

std::optional<std::filesystem::path> resolve_home_dir() {
  // The first variable with a non-empty value wins: CLAUDE_HOME="" falls through to HOME.
  for (const char* name : {"CLAUDE_HOME", "HOME", "USERPROFILE"}) {
    auto value = platform::env_var(name);
    if (value && !value->empty()) return platform::path_from_utf8(*value);
  }
  return std::nullopt;
}

DiscoveredConfig discover_config(const std::optional<std::filesystem::path>& explicit_path,
                                 const std::optional<std::string>& current_dir) {
  if (explicit_path) {
    // Only the file name decides the kind, so an explicit path is never reported as project_local
    // or global.
    bool dedicated = is_dedicated_config_path(*explicit_path);
    auto config = dedicated ? load_dedicated_config(*explicit_path) : load_starship_config(*explicit_path);
    ConfigSource source{dedicated ? Kind::dedicated : Kind::explicit_path, *explicit_path};
    if (!config) {
      log::warn(k_target,
                "vexel: failed to load config from " + platform::path_to_utf8(*explicit_path) + ": " + config.error());
      return {VexelConfig{}, source};
    }
    return {std::move(*config), source};
  }

  if (current_dir) {
    // The directory itself, then each ancestor; a relative path ends with the
    // empty path, whose candidates are the bare file names.
    std::filesystem::path dir = platform::path_from_utf8(*current_dir);
    // "/x/y" checks /x/y, then /x, then /, and stops because the parent of / is / itself.
    for (;;) {
      // Within one directory vexel.toml is tried before starship.toml, but any file in a nearer
      // directory beats both in a farther one.
      if (auto candidate = dir / "vexel.toml"; entry_exists(candidate))
        return load_found(candidate, Kind::dedicated, "vexel: failed to load dedicated config: ");
      if (auto candidate = dir / "starship.toml"; entry_exists(candidate))
        return load_found(candidate, Kind::project_local, "vexel: failed to load project-local config: ");
      std::filesystem::path parent = dir.parent_path();
      if (parent == dir) break;
      dir = std::move(parent);
    }
  }

  // Reached only when no current directory was given or no directory on its chain held a
  // candidate.
  if (auto home = resolve_home_dir()) {
    std::filesystem::path config_dir = *home / ".config";
    if (auto candidate = config_dir / "vexel.toml"; entry_exists(candidate))
      return load_found(candidate, Kind::dedicated, "vexel: failed to load global dedicated config: ");
    if (auto candidate = config_dir / "starship.toml"; entry_exists(candidate))
      return load_found(candidate, Kind::global, "vexel: failed to load global config: ");
  }

  // Reaching here means no config file was found, so the default configuration is used.
  log::debug(k_target, "no config file found; using default VexelConfig");
  return {VexelConfig{}, {}};
}

}  // namespace vexel
