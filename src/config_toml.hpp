#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>

#include "config.hpp"

/// The rules by which a TOML table becomes configuration records: listed keys
/// are filled with values of their exact type, every other key is skipped.
/// Included only where TOML is parsed: the library is heavy to compile.
namespace vexel {

/// Fills `config` from `table`; the text of the first rule broken (naming the
/// key, below `path`, and its line and column), or nothing.
std::optional<std::string> convert_config_table(const toml::table& table, std::string_view path, VexelConfig& config);

/// The error for a value of the wrong type under `key`.
std::optional<std::string> config_type_error(const toml::node& node, std::string_view key, std::string_view expected);

}  // namespace vexel
