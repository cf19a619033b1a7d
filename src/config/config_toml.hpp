#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"

/// The rules by which a TOML table becomes configuration records: listed keys
/// are filled with values of their exact type, every other key is skipped.
/// Included only where TOML is parsed: the library is heavy to compile.
namespace vexel {

/// The kinds of value a configuration key takes.
enum class ConfigValueType {
  text,
  boolean,
  number,
  integer,  ///< a TOML integer, negative ones included
  u32,
  u64,
  text_list,
  text_map,
  integer_map,  ///< a table of integers
  width,        ///< a TOML string or integer ([vexel.layout] width)
  table,
};

/// A key the configuration reader knows: its dotted path below the [vexel]
/// table (such as "cost.total_cost_usd.style") and the kind of value it takes.
struct ConfigKey {
  std::string path;
  ConfigValueType type;
};

/// Every table and key the reader fills, each table before its keys, alternative
/// names included: the reader's own tables, for checks and documentation.
std::vector<ConfigKey> known_config_keys();

/// Fills `config` from `table`; the text of the first rule broken (naming the
/// key, below `path`, and its line and column), or nothing.
std::optional<std::string> convert_config_table(const toml::table& table, std::string_view path, VexelConfig& config);

/// The error for a value of the wrong type under `key`.
std::optional<std::string> config_type_error(const toml::node& node, std::string_view key, std::string_view expected);

}  // namespace vexel
