#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <tl/expected.hpp>

#include "config/config.hpp"

/// Reading one configuration file into the records.
namespace vexel {

/// How a configuration file keeps vexel's keys: a starship.toml in its
/// [vexel] table, a vexel.toml in a [vexel] table or at its top level.
enum class ConfigFile { starship, dedicated };

/// What a file named by the user is read as: a vexel.toml when its final
/// component is exactly that name, else a starship.toml.
ConfigFile config_file_named(const std::filesystem::path& path);

/// Loads the file at `path`, read as `file`, into `config`, which holds the
/// defaults: nothing on success, else the error text, and `config` holds the
/// defaults again. Fills the caller's record where it lies: a configuration
/// is kilobytes, and a copy of it at each level of the stack costs every
/// render more pages of stack.
std::optional<std::string> load_config_into(const std::filesystem::path& path, ConfigFile file, VexelConfig& config);

/// Loads a starship.toml: the configuration is its [vexel] table (the default
/// configuration when it has none). Errors read "cannot read config file …" or
/// "malformed TOML in …".
tl::expected<VexelConfig, std::string> load_starship_config(const std::filesystem::path& path);

/// Loads a vexel.toml, with a [vexel] table (wrapped) or with the keys at its top level.
tl::expected<VexelConfig, std::string> load_dedicated_config(const std::filesystem::path& path);

/// True when the final component of `path` is exactly "vexel.toml".
bool is_dedicated_config_path(const std::filesystem::path& path);

/// Loads a file named by the user: as a vexel.toml when its final component
/// is exactly that name, else as a starship.toml.
tl::expected<VexelConfig, std::string> load_config_file(const std::filesystem::path& path);

}  // namespace vexel
