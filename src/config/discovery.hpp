#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"

/// Finding the configuration a render uses.
namespace vexel {

/// Where the configuration came from.
struct ConfigSource {
  enum class Kind { project_local, global, explicit_path, dedicated, default_config };
  Kind kind = Kind::default_config;
  std::optional<std::filesystem::path> path;

  /// The text `explain` shows for this source.
  std::string display() const;
};

struct DiscoveredConfig {
  VexelConfig config;
  ConfigSource source;
};

/// Finds and loads the configuration: the explicit path when given; else the
/// first vexel.toml or starship.toml from `current_dir` up to its root; else
/// the home directory's .config/vexel.toml or .config/starship.toml. Never
/// fails: a file that cannot be loaded gives the default configuration and a warning.
DiscoveredConfig discover_config(const std::optional<std::filesystem::path>& explicit_path,
                                 const std::optional<std::string>& current_dir);

/// The same into `found`, which holds the defaults, where it lies: a render
/// keeps one configuration record for its whole run rather than a copy of
/// its kilobytes at each level of the stack.
void discover_config_into(const std::optional<std::filesystem::path>& explicit_path,
                          const std::optional<std::string>& current_dir, DiscoveredConfig& found);

/// A folder of the upward search: the first `length` bytes of the current
/// directory's text, joined to a file name after a separator when `separated`.
struct SearchFolder {
  std::size_t length;
  bool separated;

  bool operator==(const SearchFolder&) const = default;
};

/// Hands `visit` the folders `discover_config` searches, from `current_dir`
/// itself up to its root, exactly as repeated `parent_path()` of a
/// `std::filesystem::path` would give them (a relative path ends with the
/// empty path), until `visit` returns false. One backward pass over the text,
/// rather than a parse of every folder's path.
void for_each_search_folder(std::string_view current_dir, const std::function<bool(SearchFolder)>& visit);

}  // namespace vexel
