#pragma once

#include <filesystem>
#include <string>
#include <tl/expected.hpp>

#include "config/config.hpp"

/// Reading one configuration file into the records.
namespace vexel {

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
