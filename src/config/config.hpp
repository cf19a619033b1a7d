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

}  // namespace vexel
