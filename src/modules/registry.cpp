#include "modules/registry.hpp"

#include <algorithm>

#include "log.hpp"
#include "modules/account.hpp"
#include "modules/agent.hpp"
#include "modules/context_bar.hpp"
#include "modules/context_window.hpp"
#include "modules/cost.hpp"
#include "modules/effort.hpp"
#include "modules/model.hpp"
#include "modules/peak_usage.hpp"
#include "modules/session.hpp"
#include "modules/usage_limits.hpp"
#include "modules/vim.hpp"
#include "modules/workspace.hpp"

namespace vexel {
namespace {

struct NativeModule {
  std::string_view name;
  ModuleFunction render;
};

// The one list of native modules: adding a module touches only this table.
constexpr std::array<NativeModule, 45> k_modules{{
    {"vexel.model", render_model},
    {"vexel.model.display_name", render_model},
    {"vexel.model.id", render_model_id},
    {"vexel.cost", render_cost},
    {"vexel.cost.total_cost_usd", render_cost_total_cost_usd},
    {"vexel.cost.total_duration_ms", render_cost_total_duration},
    {"vexel.cost.total_duration", render_cost_total_duration},
    {"vexel.cost.total_api_duration_ms", render_cost_total_api_duration},
    {"vexel.cost.total_api_duration", render_cost_total_api_duration},
    {"vexel.cost.total_lines_added", render_cost_total_lines_added},
    {"vexel.cost.total_lines_removed", render_cost_total_lines_removed},
    {"vexel.context_bar", render_context_bar},
    {"vexel.context_window.used_percentage", render_context_window_used_percentage},
    {"vexel.context_window.remaining_percentage", render_context_window_remaining_percentage},
    {"vexel.context_window.size", render_context_window_size},
    {"vexel.context_window.total_input_tokens", render_context_window_total_input_tokens},
    {"vexel.context_window.total_output_tokens", render_context_window_total_output_tokens},
    {"vexel.context_window.exceeds_200k", render_context_window_exceeds_200k},
    {"vexel.context_window.current_usage.input_tokens", render_context_window_current_usage_input_tokens},
    {"vexel.context_window.current_usage.output_tokens", render_context_window_current_usage_output_tokens},
    {"vexel.context_window.current_usage.cache_creation_input_tokens",
     render_context_window_current_usage_cache_creation_input_tokens},
    {"vexel.context_window.current_usage.cache_read_input_tokens",
     render_context_window_current_usage_cache_read_input_tokens},
    {"vexel.context_window.used_tokens", render_context_window_used_tokens},
    {"vexel.vim", render_vim},
    {"vexel.vim.mode", render_vim},
    {"vexel.agent", render_agent},
    {"vexel.agent.name", render_agent},
    {"vexel.effort", render_effort},
    {"vexel.effort.level", render_effort},
    {"vexel.cwd", render_cwd},
    {"vexel.session_id", render_session_id},
    {"vexel.transcript_path", render_transcript_path},
    {"vexel.version", render_version},
    {"vexel.output_style", render_output_style},
    {"vexel.workspace.current_dir", render_workspace_current_dir},
    {"vexel.workspace.project_dir", render_workspace_project_dir},
    {"vexel.usage_limits", render_usage_limits},
    {"vexel.usage_limits.per_model", render_usage_limits_per_model},
    {"vexel.usage_limits.opus", render_usage_limits_opus},
    {"vexel.usage_limits.sonnet", render_usage_limits_sonnet},
    {"vexel.usage_limits.cowork", render_usage_limits_cowork},
    {"vexel.usage_limits.oauth_apps", render_usage_limits_oauth_apps},
    {"vexel.usage_limits.extra_usage", render_usage_limits_extra_usage},
    {"vexel.peak_usage", render_peak_usage},
    {"vexel.account", render_account},
}};

constexpr std::array<std::string_view, k_modules.size()> names_of(const std::array<NativeModule, 45>& modules) {
  std::array<std::string_view, k_modules.size()> names{};
  for (std::size_t i = 0; i < modules.size(); ++i) names[i] = modules[i].name;
  return names;
}

}  // namespace

const std::array<std::string_view, 45> NATIVE_MODULE_NAMES = names_of(k_modules);

std::optional<std::string> render_native_module(std::string_view name, const Context& context,
                                                const VexelConfig& config) {
  auto module = std::find_if(k_modules.begin(), k_modules.end(), [&](const NativeModule& m) { return m.name == name; });
  if (module != k_modules.end()) return module->render(context, config);
  log::warn("vexel::modules", "vexel: unknown native module '" + std::string(name) + "' — skipping");
  return std::nullopt;
}

}  // namespace vexel
