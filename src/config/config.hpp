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
#include <variant>
#include <vector>

/// The configuration records and their TOML keys. No key is filled with a
/// default: an absent key or table stays absent. What absence means is said
/// beside the record where it holds for every reader (`is_disabled`, the TTLs),
/// else by the module that reads the key.
namespace vexel {

// --- Shared keys -------------------------------------------------------------
//
// Keys with one meaning in every table that has them. Each is a record of its
// own, composed into the module records below, so a module's code reads
// `table->style` whatever table it has, and the reader lists each key once.

/// `disabled`: the module (or sub-field) shows nothing.
struct DisabledKey {
  std::optional<bool> disabled;

  /// Unset means shown.
  bool is_disabled() const { return disabled.value_or(false); }
};

/// `style`: the style string for the module's text.
struct StyleKey {
  std::optional<std::string> style;
};

/// `symbol`: the text for `$symbol`, or before the value when there is no `format`.
struct SymbolKey {
  std::optional<std::string> symbol;
};

/// `format`: the template that lays out the value.
struct FormatKey {
  std::optional<std::string> format;
};

/// `label` as text: accepted and kept, shown by no module. ([vexel.model] takes a boolean.)
struct LabelKey {
  std::optional<std::string> label;
};

/// The levels at or above which a value takes the warning or critical style.
struct ThresholdKeys {
  std::optional<double> warn_threshold;
  std::optional<std::string> warn_style;
  std::optional<double> critical_threshold;
  std::optional<std::string> critical_style;
};

/// `priority`: the lower, the sooner the module's pieces are left out of a
/// line too wide for the row. Unset means the token's default.
struct PriorityKey {
  std::optional<std::int64_t> priority;
};

// --- Module records -------------------------------------------------------------

/// A numeric sub-field's own table, such as [vexel.cost.total_cost_usd].
struct SubfieldConfig : StyleKey, SymbolKey, DisabledKey, ThresholdKeys, FormatKey, PriorityKey {
  std::optional<bool> invert_threshold;
};

struct ModelConfig : StyleKey, SymbolKey, DisabledKey, FormatKey, PriorityKey {
  std::optional<bool> label;  ///< a boolean here, unlike every other `label`
  std::optional<std::string> haiku_style;
  std::optional<std::string> sonnet_style;
  std::optional<std::string> opus_style;
};

struct EffortConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, FormatKey, PriorityKey {
  std::optional<std::string> low_style;
  std::optional<std::string> medium_style;
  std::optional<std::string> high_style;
  std::optional<std::string> xhigh_style;
  std::optional<std::string> max_style;
};

struct VimConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, FormatKey, PriorityKey {
  std::optional<std::string> normal_style;
  std::optional<std::string> insert_style;
};

/// The keys of a module that shows one text: [vexel.agent], [vexel.session], [vexel.workspace].
struct TextModuleConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, FormatKey, PriorityKey {};
using AgentConfig = TextModuleConfig;
using SessionConfig = TextModuleConfig;
using WorkspaceConfig = TextModuleConfig;

struct CostConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, ThresholdKeys, FormatKey, PriorityKey {
  std::optional<std::string> currency_symbol;
  std::optional<double> conversion_rate;
  std::optional<SubfieldConfig> total_cost_usd;
  std::optional<SubfieldConfig> total_duration_ms;      ///< also accepted as `total_duration`
  std::optional<SubfieldConfig> total_api_duration_ms;  ///< also accepted as `total_api_duration`
  std::optional<SubfieldConfig> total_lines_added;
  std::optional<SubfieldConfig> total_lines_removed;
};

struct ContextBarConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, ThresholdKeys, FormatKey, PriorityKey {
  std::optional<std::uint32_t> width;
  std::optional<std::string> empty_style;
  std::optional<std::string> filled_char;
  std::optional<std::string> empty_char;
};

struct ContextWindowConfig : StyleKey, SymbolKey, DisabledKey, LabelKey, ThresholdKeys, FormatKey, PriorityKey {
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

struct UsageLimitsConfig : DisabledKey, StyleKey, ThresholdKeys, FormatKey, PriorityKey {
  /// How long fetched usage counts as fresh, in seconds, when `ttl` is unset.
  static constexpr std::uint64_t k_default_ttl = 60;

  std::optional<std::uint64_t> ttl;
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

struct PeakUsageConfig : DisabledKey, SymbolKey, StyleKey, FormatKey, PriorityKey {
  std::optional<std::uint32_t> start_hour;
  std::optional<std::uint32_t> end_hour;
};

struct StarshipPromptConfig : DisabledKey {};

struct AccountConfig : StyleKey, SymbolKey, DisabledKey, FormatKey, PriorityKey {
  /// How long a fetched profile counts as fresh, in seconds, when `ttl` is unset.
  static constexpr std::uint64_t k_default_ttl = 86400;

  std::optional<std::uint64_t> ttl;
  std::optional<std::map<std::string, std::string>> labels;
};

/// The keys of a module that lays its values out with a text template of
/// `{placeholder}`s: [vexel.worktree], [vexel.repo], [vexel.session_name],
/// and the flags [vexel.thinking] and [vexel.fast_mode].
struct TemplateModuleConfig : StyleKey, SymbolKey, DisabledKey, FormatKey, PriorityKey {};
using WorktreeConfig = TemplateModuleConfig;
using RepoConfig = TemplateModuleConfig;
using SessionNameConfig = TemplateModuleConfig;
using FlagModuleConfig = TemplateModuleConfig;

struct PullRequestConfig : StyleKey, SymbolKey, DisabledKey, FormatKey, PriorityKey {
  /// The style for a review state, keyed by the state as Claude Code sends it.
  std::optional<std::map<std::string, std::string>> state_styles;
  /// Whether the text links to the pull request (an OSC 8 hyperlink).
  std::optional<bool> hyperlink;
};

/// Thresholds are seconds left: at or below them the warning or critical style applies.
struct PromptCacheConfig : StyleKey, SymbolKey, DisabledKey, ThresholdKeys, FormatKey, PriorityKey {
  std::optional<std::string> cold_symbol;  ///< in place of `symbol` once the cache is cold or expired
  std::optional<std::string> cold_style;   ///< in place of `style` likewise
};

// --- Layout records -------------------------------------------------------------

/// The keys of [vexel.sep] and of each [vexel.sep.<name>].
struct SeparatorKeys {
  std::optional<std::string> text;
  std::optional<std::string> style;
  std::optional<bool> from_neighbours;
  std::optional<bool> at_edges;
};

/// [vexel.sep]: the look of `$vexel.sep`, and its named variants (every
/// sub-table), which take the keys they leave unset from it.
struct SeparatorConfig : SeparatorKeys {
  std::map<std::string, SeparatorKeys> variants;
};

/// `width` of [vexel.layout]: text ("auto") or a number of columns.
using LayoutWidth = std::variant<std::string, std::int64_t>;

/// [vexel.layout]: the width lines are fitted to and what a line too wide does.
struct LayoutConfig {
  std::optional<LayoutWidth> width{};
  std::optional<std::uint32_t> margin{};
  std::optional<std::string> overflow{};
  std::optional<std::uint32_t> max_lines{};
  std::optional<std::uint32_t> private_use_width{};
  /// [vexel.layout.priority]: priorities by token name (starship modules, `starship_prompt`).
  std::optional<std::map<std::string, std::int64_t>> priority{};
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
  std::optional<PullRequestConfig> pr;
  std::optional<WorktreeConfig> worktree;
  std::optional<RepoConfig> repo;
  std::optional<SessionNameConfig> session_name;
  std::optional<PromptCacheConfig> prompt_cache;
  std::optional<FlagModuleConfig> thinking;
  std::optional<FlagModuleConfig> fast_mode;
  std::optional<LayoutConfig> layout;
  std::optional<SeparatorConfig> sep;
};

/// The largest configuration file read: far above any real one, small enough
/// that a link to an endless device in a cloned repository costs nothing.
inline constexpr std::size_t k_max_config_bytes = 1 << 20;

}  // namespace vexel
