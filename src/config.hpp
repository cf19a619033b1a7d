#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

/// The configuration records and their TOML keys. No key has a default here:
/// an absent key or table stays absent and the module that reads it decides.
namespace vexel {

/// A numeric sub-field's own table, such as [vexel.cost.total_cost_usd].
struct SubfieldConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
  std::optional<std::string> format;
  std::optional<bool> invert_threshold;
};

struct ModelConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<bool> label;
  std::optional<std::string> format;
  std::optional<std::string> haiku_style;
  std::optional<std::string> sonnet_style;
  std::optional<std::string> opus_style;
};

struct EffortConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<std::string> format;
  std::optional<std::string> low_style;
  std::optional<std::string> medium_style;
  std::optional<std::string> high_style;
  std::optional<std::string> xhigh_style;
  std::optional<std::string> max_style;
};

struct VimConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<std::string> normal_style;
  std::optional<std::string> insert_style;
  std::optional<std::string> format;
};

/// The keys of a module that shows one text: [vexel.agent], [vexel.session], [vexel.workspace].
struct TextModuleConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<std::string> format;
};
using AgentConfig = TextModuleConfig;
using SessionConfig = TextModuleConfig;
using WorkspaceConfig = TextModuleConfig;

struct CostConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
  std::optional<std::string> format;
  std::optional<std::string> currency_symbol;
  std::optional<double> conversion_rate;
  std::optional<SubfieldConfig> total_cost_usd;
  std::optional<SubfieldConfig> total_duration_ms;      ///< also accepted as `total_duration`
  std::optional<SubfieldConfig> total_api_duration_ms;  ///< also accepted as `total_api_duration`
  std::optional<SubfieldConfig> total_lines_added;
  std::optional<SubfieldConfig> total_lines_removed;
};

struct ContextBarConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
  std::optional<std::uint32_t> width;
  std::optional<std::string> format;
  std::optional<std::string> empty_style;
  std::optional<std::string> filled_char;
  std::optional<std::string> empty_char;
};

struct ContextWindowConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> label;
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
  std::optional<std::string> format;
  std::optional<SubfieldConfig> used_percentage;
  std::optional<SubfieldConfig> remaining_percentage;
  std::optional<SubfieldConfig> size;
  std::optional<SubfieldConfig> total_input_tokens;
  std::optional<SubfieldConfig> total_output_tokens;
  std::optional<SubfieldConfig> current_usage_input_tokens;
  std::optional<SubfieldConfig> current_usage_output_tokens;
  std::optional<SubfieldConfig> current_usage_cache_creation_input_tokens;
  std::optional<SubfieldConfig> current_usage_cache_read_input_tokens;
  std::optional<SubfieldConfig> used_tokens;
};

struct UsageLimitsConfig {
  std::optional<bool> disabled;
  std::optional<std::string> style;
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
  std::optional<std::uint64_t> ttl;
  std::optional<std::string> format;
  std::optional<std::string> five_hour_format;
  std::optional<std::string> seven_day_format;
  std::optional<std::string> separator;
  std::optional<bool> show_per_model;
  std::optional<std::string> extra_usage_format;
  std::optional<std::string> opus_format;
  std::optional<std::string> sonnet_format;
  std::optional<std::string> cowork_format;
  std::optional<std::string> oauth_apps_format;
};

struct PeakUsageConfig {
  std::optional<bool> disabled;
  std::optional<std::string> symbol;
  std::optional<std::string> style;
  std::optional<std::string> format;
  std::optional<std::uint32_t> start_hour;
  std::optional<std::uint32_t> end_hour;
};

struct StarshipPromptConfig {
  std::optional<bool> disabled;
};

struct AccountConfig {
  std::optional<std::string> style;
  std::optional<std::string> symbol;
  std::optional<bool> disabled;
  std::optional<std::string> format;
  std::optional<std::uint64_t> ttl;
  std::optional<std::map<std::string, std::string>> labels;
};

/// The whole configuration. The default value (every field absent) renders nothing.
struct VexelConfig {
  std::optional<std::vector<std::string>> lines;
  std::optional<std::string> format;
  std::optional<ModelConfig> model;
  std::optional<CostConfig> cost;
  std::optional<ContextBarConfig> context_bar;
  std::optional<ContextWindowConfig> context_window;
  std::optional<VimConfig> vim;
  std::optional<AgentConfig> agent;
  std::optional<EffortConfig> effort;
  std::optional<SessionConfig> session;
  std::optional<WorkspaceConfig> workspace;
  std::optional<UsageLimitsConfig> usage_limits;
  std::optional<PeakUsageConfig> peak_usage;
  std::optional<StarshipPromptConfig> starship_prompt;
  std::optional<AccountConfig> account;
};

/// The largest configuration file read: far above any real one, small enough
/// that a link to an endless device in a cloned repository costs nothing.
inline constexpr std::size_t k_max_config_bytes = 1 << 20;

/// The kinds of value a configuration key takes.
enum class ConfigValueType { text, boolean, number, u32, u64, text_list, text_map, table };

/// A key the configuration reader knows: its dotted path below the [vexel]
/// table (such as "cost.total_cost_usd.style") and the kind of value it takes.
struct ConfigKey {
  std::string path;
  ConfigValueType type;
};

/// Every table and key the reader fills, each table before its keys, alternative
/// names included: the reader's own tables, for checks and documentation.
std::vector<ConfigKey> known_config_keys();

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

/// Loads a starship.toml: the configuration is its [vexel] table (the default
/// configuration when it has none). Errors read "cannot read config file …" or
/// "malformed TOML in …".
tl::expected<VexelConfig, std::string> load_starship_config(const std::filesystem::path& path);

/// Loads a vexel.toml, with a [vexel] table (wrapped) or with the keys at its top level.
tl::expected<VexelConfig, std::string> load_dedicated_config(const std::filesystem::path& path);

/// True when the final component of `path` is exactly "vexel.toml".
bool is_dedicated_config_path(const std::filesystem::path& path);

/// Finds and loads the configuration: the explicit path when given; else the
/// first vexel.toml or starship.toml from `current_dir` up to its root; else
/// the home directory's .config/vexel.toml or .config/starship.toml. Never
/// fails: a file that cannot be loaded gives the default configuration and a warning.
DiscoveredConfig discover_config(const std::optional<std::filesystem::path>& explicit_path,
                                 const std::optional<std::string>& current_dir);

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

/// The first of CLAUDE_HOME, HOME, USERPROFILE that is set, valid Unicode and non-empty.
std::optional<std::filesystem::path> resolve_home_dir();

}  // namespace vexel
