#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "session/context.hpp"

/// The native modules: `$vexel.<name>` tokens answered inside the program.
/// Each module is described once, by its descriptor (registry.cpp); the token
/// list, the dispatch and what `explain` says of a module are read from there.
namespace vexel {

/// The shape every module function has.
using ModuleFunction = std::optional<std::string> (*)(const Context&, const VexelConfig&);

/// One token of a module: its name, prefix included, the function that
/// renders it and, for a figure with a table of its own, that table.
struct NativeToken {
  std::string_view name;
  ModuleFunction render;
  const PriorityKey* (*subfield_in)(const VexelConfig&) = nullptr;
};

/// Whether `explain` names the module's table in its config column and in its
/// "disabled" hint.
enum class ExplainTable { named, unnamed };

/// Whether `explain` lists the module's tokens in every report, or only for a
/// configuration that has its table or names one of its tokens in a line
/// (modules added later, so that existing reports read as before).
enum class ExplainListing { always, when_configured };

/// Where `explain` finds why a module's token showed nothing.
enum class HintSource {
  fixed,                ///< the texts of `EmptyHint`
  account_credentials,  ///< the account service's credentials and profile
  usage_credentials,    ///< the account service's credentials and cached usage
};

/// What `explain` says of a token that showed nothing, its table not disabling it.
struct EmptyHint {
  HintSource source = HintSource::fixed;
  std::string_view error;
  std::string_view hint;
};

/// The hint of a module that has nothing more particular to say.
inline constexpr EmptyHint k_no_value_hint{HintSource::fixed, "module returned no value",
                                           "Check vexel configuration and ensure Claude Code is running."};

/// Everything the program keeps of one native module.
struct NativeModule {
  /// Its configuration table below [vexel], such as "cost".
  std::string_view table;
  /// Its tokens, in the order `explain` lists them.
  std::span<const NativeToken> tokens;
  /// Its table in a configuration, seen through the key every table has; nothing when absent.
  const DisabledKey* (*table_in)(const VexelConfig&);
  /// The same table, seen through its `priority` key.
  const PriorityKey* (*priority_in)(const VexelConfig&);
  ExplainTable explain_table = ExplainTable::named;
  EmptyHint empty_hint;
  ExplainListing explain_listing = ExplainListing::always;
};

/// Every native module, in the order `explain` lists them.
std::span<const NativeModule> native_modules();

/// Every native token name, module by module in that order.
extern const std::span<const std::string_view> NATIVE_MODULE_NAMES;

/// The module whose token is `name` (exact, case-sensitive match, prefix included), or nothing.
const NativeModule* native_module_of(std::string_view name);

/// The `priority` a configuration gives the native token `name`: its own
/// table's when it has one that sets it, else its module's; nothing when
/// neither does or `name` is no native token.
std::optional<std::int64_t> configured_priority(std::string_view name, const VexelConfig& config);

/// Whether the configuration sets `priority` for any native token.
bool any_priority_configured(const VexelConfig& config);

/// The text of the native module `name` (exact, case-sensitive match, prefix
/// included), or nothing. Unknown names log a warning and give nothing.
std::optional<std::string> render_native_module(std::string_view name, const Context& context,
                                                const VexelConfig& config);

}  // namespace vexel
