/*
 * Keeps every native module in one compile-time table. Each descriptor pairs a configuration table
 * name with its tokens, two accessors into a VexelConfig, and what explain says when a token shows
 * nothing. The token arrays are static and seen through spans, so pointers to descriptors and
 * tokens stay valid for the whole program. From that table, constexpr code counts the tokens and
 * flattens their names into NATIVE_MODULE_NAMES. Lookups by token name scan the modules in order
 * to give a token's module, its configured priority or its rendered text, and no mutable state is
 * shared between them.
 */
#include "modules/registry.hpp"

#include <array>

#include "log.hpp"
#include "modules/account.hpp"
#include "modules/agent.hpp"
#include "modules/context_bar.hpp"
#include "modules/context_window.hpp"
#include "modules/cost.hpp"
#include "modules/effort.hpp"
#include "modules/fast_mode.hpp"
#include "modules/model.hpp"
#include "modules/peak_usage.hpp"
#include "modules/pr.hpp"
#include "modules/prompt_cache.hpp"
#include "modules/repo.hpp"
#include "modules/session.hpp"
#include "modules/session_name.hpp"
#include "modules/thinking.hpp"
#include "modules/usage_limits.hpp"
#include "modules/vim.hpp"
#include "modules/workspace.hpp"
#include "modules/worktree.hpp"

namespace vexel {
namespace {

// The table `Member` of a configuration, for a descriptor.
template <auto Member, class Key = DisabledKey>
const Key* table_in(const VexelConfig& config) {
  // Member points at an optional table inside VexelConfig. When the table is set, its address is
  // returned as a pointer to Key, which compiles only if the table's type is or derives from Key.
  // An absent table gives nullptr, so callers see the module as having no configuration.
  const auto& table = config.*Member;
  return table ? &*table : nullptr;
}

// The same accessor viewed as PriorityKey, so one member pointer yields both the DisabledKey form
// and the PriorityKey form of a module's table.
template <auto Member>
constexpr auto priority_in = table_in<Member, PriorityKey>;

// The sub-field table `Field` of the module table `Member`, for a token's priority.
template <auto Member, auto Field>
const PriorityKey* subfield_in(const VexelConfig& config) {
  // Both levels must be present: the module's table and, inside it, the optional sub-table named
  // by Field; either one missing gives nullptr. Unary * binds tighter than .*, so *table.*Field
  // reads the member of the table that the optional holds.
  const auto& table = config.*Member;
  if (!table || !(*table.*Field)) return nullptr;
  return &*(*table.*Field);
}

// Shorthand for sub-tables of [vexel.cost], so each cost token below names only its field.
template <auto Field>
constexpr auto cost_field = subfield_in<&VexelConfig::cost, Field>;

// The same shorthand for sub-tables of [vexel.context_window].
template <auto Field>
constexpr auto window_field = subfield_in<&VexelConfig::context_window, Field>;

// Shared by the descriptors whose data comes straight from the session context; it tells how to
// wire the program up as the status line command.
constexpr std::string_view k_wiring_hint =
    "Ensure Claude Code is running and vexel is wired via \"statusLine\": {\"type\": \"command\", \"command\": "
    "\"vexel\"} in ~/.claude/settings.json.";

// Shared by context_bar and context_window, since both read the same context_window data.
constexpr EmptyHint k_no_context_window{
    HintSource::fixed, "context_window data absent from Claude Code context (may be absent early in a session)",
    "Ensure Claude Code is running. Context window data appears after the first API response."};

// --- Tokens, module by module -------------------------------------------------

constexpr NativeToken k_model_tokens[] = {
    {"vexel.model", render_model},
    {"vexel.model.display_name", render_model},
    {"vexel.model.id", render_model_id},
};

// Names with and without the _ms suffix call one renderer and share one sub-table, so a priority
// set for total_duration_ms also applies to total_duration. vexel.cost itself has no sub-table and
// takes only the module's priority.
constexpr NativeToken k_cost_tokens[] = {
    {"vexel.cost", render_cost},
    {"vexel.cost.total_cost_usd", render_cost_total_cost_usd, cost_field<&CostConfig::total_cost_usd>},
    {"vexel.cost.total_duration_ms", render_cost_total_duration, cost_field<&CostConfig::total_duration_ms>},
    {"vexel.cost.total_duration", render_cost_total_duration, cost_field<&CostConfig::total_duration_ms>},
    {"vexel.cost.total_api_duration_ms", render_cost_total_api_duration,
     cost_field<&CostConfig::total_api_duration_ms>},
    {"vexel.cost.total_api_duration", render_cost_total_api_duration, cost_field<&CostConfig::total_api_duration_ms>},
    {"vexel.cost.total_lines_added", render_cost_total_lines_added, cost_field<&CostConfig::total_lines_added>},
    {"vexel.cost.total_lines_removed", render_cost_total_lines_removed, cost_field<&CostConfig::total_lines_removed>},
};

constexpr NativeToken k_context_bar_tokens[] = {
    {"vexel.context_bar", render_context_bar},
};

// Every figure except exceeds_200k has a sub-table of its own, so exceeds_200k can only take the
// priority of [vexel.context_window].
constexpr NativeToken k_context_window_tokens[] = {
    {"vexel.context_window.used_percentage", render_context_window_used_percentage,
     window_field<&ContextWindowConfig::used_percentage>},
    {"vexel.context_window.remaining_percentage", render_context_window_remaining_percentage,
     window_field<&ContextWindowConfig::remaining_percentage>},
    {"vexel.context_window.size", render_context_window_size, window_field<&ContextWindowConfig::size>},
    {"vexel.context_window.total_input_tokens", render_context_window_total_input_tokens,
     window_field<&ContextWindowConfig::total_input_tokens>},
    {"vexel.context_window.total_output_tokens", render_context_window_total_output_tokens,
     window_field<&ContextWindowConfig::total_output_tokens>},
    {"vexel.context_window.exceeds_200k", render_context_window_exceeds_200k},
    {"vexel.context_window.current_usage.input_tokens", render_context_window_current_usage_input_tokens,
     window_field<&ContextWindowConfig::current_usage_input_tokens>},
    {"vexel.context_window.current_usage.output_tokens", render_context_window_current_usage_output_tokens,
     window_field<&ContextWindowConfig::current_usage_output_tokens>},
    {"vexel.context_window.current_usage.cache_creation_input_tokens",
     render_context_window_current_usage_cache_creation_input_tokens,
     window_field<&ContextWindowConfig::current_usage_cache_creation_input_tokens>},
    {"vexel.context_window.current_usage.cache_read_input_tokens",
     render_context_window_current_usage_cache_read_input_tokens,
     window_field<&ContextWindowConfig::current_usage_cache_read_input_tokens>},
    {"vexel.context_window.used_tokens", render_context_window_used_tokens,
     window_field<&ContextWindowConfig::used_tokens>},
};

// Both names call the same renderer, so they always show the same text; agent and effort below
// pair their names the same way.
constexpr NativeToken k_vim_tokens[] = {
    {"vexel.vim", render_vim},
    {"vexel.vim.mode", render_vim},
};

constexpr NativeToken k_agent_tokens[] = {
    {"vexel.agent", render_agent},
    {"vexel.agent.name", render_agent},
};

constexpr NativeToken k_effort_tokens[] = {
    {"vexel.effort", render_effort},
    {"vexel.effort.level", render_effort},
};

// Five tokens of the session document share [vexel.session].
constexpr NativeToken k_session_tokens[] = {
    {"vexel.cwd", render_cwd},
    {"vexel.session_id", render_session_id},
    {"vexel.transcript_path", render_transcript_path},
    {"vexel.version", render_version},
    {"vexel.output_style", render_output_style},
};

constexpr NativeToken k_workspace_tokens[] = {
    {"vexel.workspace.current_dir", render_workspace_current_dir},
    {"vexel.workspace.project_dir", render_workspace_project_dir},
};

// Each of the seven tokens has its own renderer but no sub-table, so all of them take the priority
// of [vexel.usage_limits].
constexpr NativeToken k_usage_limits_tokens[] = {
    {"vexel.usage_limits", render_usage_limits},
    {"vexel.usage_limits.per_model", render_usage_limits_per_model},
    {"vexel.usage_limits.opus", render_usage_limits_opus},
    {"vexel.usage_limits.sonnet", render_usage_limits_sonnet},
    {"vexel.usage_limits.cowork", render_usage_limits_cowork},
    {"vexel.usage_limits.oauth_apps", render_usage_limits_oauth_apps},
    {"vexel.usage_limits.extra_usage", render_usage_limits_extra_usage},
};

constexpr NativeToken k_peak_usage_tokens[] = {
    {"vexel.peak_usage", render_peak_usage},
};

constexpr NativeToken k_account_tokens[] = {
    {"vexel.account", render_account},
};

constexpr NativeToken k_pr_tokens[] = {
    {"vexel.pr", render_pr},
};

constexpr NativeToken k_worktree_tokens[] = {
    {"vexel.worktree", render_worktree},
};

constexpr NativeToken k_repo_tokens[] = {
    {"vexel.repo", render_repo},
};

constexpr NativeToken k_session_name_tokens[] = {
    {"vexel.session_name", render_session_name},
};

constexpr NativeToken k_prompt_cache_tokens[] = {
    {"vexel.prompt_cache", render_prompt_cache},
};

constexpr NativeToken k_thinking_tokens[] = {
    {"vexel.thinking", render_thinking},
};

constexpr NativeToken k_fast_mode_tokens[] = {
    {"vexel.fast_mode", render_fast_mode},
};

// --- The descriptors ------------------------------------------------------------
//
// The one list of native modules. Adding a module takes its file of
// renderers, its tokens and descriptor here, its record in the configuration
// (config.hpp, read by a field list in config_toml.cpp), its tests, and its
// names and table in docs/vexel.schema.json, which the registry's test holds
// to this list.

constexpr auto k_modules = std::to_array<NativeModule>({
    {.table = "model",
     .tokens = k_model_tokens,
     .table_in = table_in<&VexelConfig::model>,
     .priority_in = priority_in<&VexelConfig::model>,
     .empty_hint = {HintSource::fixed, "model data absent from Claude Code context", k_wiring_hint}},
    {.table = "cost",
     .tokens = k_cost_tokens,
     .table_in = table_in<&VexelConfig::cost>,
     .priority_in = priority_in<&VexelConfig::cost>,
     .empty_hint = {HintSource::fixed, "cost data absent from Claude Code context", k_wiring_hint}},
    {.table = "context_bar",
     .tokens = k_context_bar_tokens,
     .table_in = table_in<&VexelConfig::context_bar>,
     .priority_in = priority_in<&VexelConfig::context_bar>,
     .empty_hint = k_no_context_window},
    {.table = "context_window",
     .tokens = k_context_window_tokens,
     .table_in = table_in<&VexelConfig::context_window>,
     .priority_in = priority_in<&VexelConfig::context_window>,
     .empty_hint = k_no_context_window},
    {.table = "vim",
     .tokens = k_vim_tokens,
     .table_in = table_in<&VexelConfig::vim>,
     .priority_in = priority_in<&VexelConfig::vim>,
     .empty_hint = {HintSource::fixed, "vim mode data absent — vim mode may not be enabled",
                    "Enable vim mode: add \"vim.mode\": \"INSERT\" to ~/.claude/settings.json."}},
    {.table = "agent",
     .tokens = k_agent_tokens,
     .table_in = table_in<&VexelConfig::agent>,
     .priority_in = priority_in<&VexelConfig::agent>,
     .empty_hint = {HintSource::fixed, "agent data absent — no agent session active",
                    "Agent data is only present during agent sessions. Start an agent session or use the --agent "
                    "flag."}},
    {.table = "effort",
     .tokens = k_effort_tokens,
     .table_in = table_in<&VexelConfig::effort>,
     .priority_in = priority_in<&VexelConfig::effort>,
     .empty_hint = {HintSource::fixed, "effort data absent — the active model may not support the effort parameter",
                    "The effort level appears only on models that support the reasoning-effort parameter. Switch "
                    "to such a model, or adjust it mid-session with /effort."}},
    {.table = "session",
     .tokens = k_session_tokens,
     .table_in = table_in<&VexelConfig::session>,
     .priority_in = priority_in<&VexelConfig::session>,
     .empty_hint = {HintSource::fixed, "session field absent from Claude Code context", k_wiring_hint}},
    {.table = "workspace",
     .tokens = k_workspace_tokens,
     .table_in = table_in<&VexelConfig::workspace>,
     .priority_in = priority_in<&VexelConfig::workspace>,
     .empty_hint = {HintSource::fixed, "workspace data absent from Claude Code context", k_wiring_hint}},
    {.table = "usage_limits",
     .tokens = k_usage_limits_tokens,
     .table_in = table_in<&VexelConfig::usage_limits>,
     .priority_in = priority_in<&VexelConfig::usage_limits>,
     .empty_hint = {HintSource::usage_credentials, {}, {}}},
    // The report has never named [vexel.peak_usage]; kept so that reports read as before.
    {.table = "peak_usage",
     .tokens = k_peak_usage_tokens,
     .table_in = table_in<&VexelConfig::peak_usage>,
     .priority_in = priority_in<&VexelConfig::peak_usage>,
     .explain_table = ExplainTable::unnamed,
     .empty_hint = k_no_value_hint},
    {.table = "account",
     .tokens = k_account_tokens,
     .table_in = table_in<&VexelConfig::account>,
     .priority_in = priority_in<&VexelConfig::account>,
     .empty_hint = {HintSource::account_credentials, {}, {}}},
    {.table = "pr",
     .tokens = k_pr_tokens,
     .table_in = table_in<&VexelConfig::pr>,
     .priority_in = priority_in<&VexelConfig::pr>,
     .empty_hint = {HintSource::fixed, "pull request absent from Claude Code context",
                    "Claude Code sends the pull request of the session's branch (version 2.1.145 on) once one is open "
                    "for it on the repository's host."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "worktree",
     .tokens = k_worktree_tokens,
     .table_in = table_in<&VexelConfig::worktree>,
     .priority_in = priority_in<&VexelConfig::worktree>,
     .empty_hint = {HintSource::fixed, "worktree absent from Claude Code context",
                    "Claude Code sends the worktree for sessions started in a git worktree or with `claude "
                    "--worktree` (version 2.1.69 on)."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "repo",
     .tokens = k_repo_tokens,
     .table_in = table_in<&VexelConfig::repo>,
     .priority_in = priority_in<&VexelConfig::repo>,
     .empty_hint = {HintSource::fixed, "repository absent from Claude Code context",
                    "Claude Code sends the repository (version 2.1.145 on) when the session's folder is a git "
                    "repository with a known remote host."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "session_name",
     .tokens = k_session_name_tokens,
     .table_in = table_in<&VexelConfig::session_name>,
     .priority_in = priority_in<&VexelConfig::session_name>,
     .empty_hint = {HintSource::fixed, "session name absent from Claude Code context",
                    "Claude Code sends the session's name, once the session has one, from version 2.1.111 on."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "prompt_cache",
     .tokens = k_prompt_cache_tokens,
     .table_in = table_in<&VexelConfig::prompt_cache>,
     .priority_in = priority_in<&VexelConfig::prompt_cache>,
     .empty_hint = {HintSource::fixed, "prompt cache data absent from Claude Code context",
                    "Claude Code sends the prompt cache's state from version 2.1.251 on, after the first API "
                    "response."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "thinking",
     .tokens = k_thinking_tokens,
     .table_in = table_in<&VexelConfig::thinking>,
     .priority_in = priority_in<&VexelConfig::thinking>,
     .empty_hint = {HintSource::fixed, "thinking off or absent from Claude Code context",
                    "The mark shows while extended thinking is on; Claude Code sends the setting from version "
                    "2.1.119 on."},
     .explain_listing = ExplainListing::when_configured},
    {.table = "fast_mode",
     .tokens = k_fast_mode_tokens,
     .table_in = table_in<&VexelConfig::fast_mode>,
     .priority_in = priority_in<&VexelConfig::fast_mode>,
     .empty_hint = {HintSource::fixed, "fast mode off or absent from Claude Code context",
                    "The mark shows while fast mode is on; Claude Code sends the setting from version 2.1.263 on."},
     .explain_listing = ExplainListing::when_configured},
});

// --- Derived lists --------------------------------------------------------------

constexpr std::size_t k_token_count = [] {
  // Summed at compile time from the descriptor list, so adding a token to any array resizes
  // NATIVE_MODULE_NAMES with no count to keep in step. The module order in k_modules fixes the
  // order of names, of explain's listing and of lookups. Its designated initializers must follow
  // NativeModule's member order, as explain_listing does after empty_hint, or the list will not
  // compile.
  std::size_t count = 0;
  for (const NativeModule& module : k_modules) count += module.tokens.size();
  return count;
}();

constexpr auto k_names = [] {
  // The array is value-initialized so that it is a constant expression, then filled module by
  // module. names[0] to names[2] are vexel.model, vexel.model.display_name and vexel.model.id, and
  // names[3] is vexel.cost.
  std::array<std::string_view, k_token_count> names{};
  std::size_t i = 0;
  for (const NativeModule& module : k_modules)
    for (const NativeToken& token : module.tokens) names[i++] = token.name;
  return names;
}();

// Both pointers refer into the static tables, and both are null when nothing matched, so a caller
// can test either one.
struct FoundToken {
  const NativeModule* module = nullptr;
  const NativeToken* token = nullptr;
};

// The token `name` and its module; neither when no module has it.
FoundToken find_token(std::string_view name) {
  // A linear scan with exact, case-sensitive whole-string comparison, so vexel.model never matches
  // vexel.model.id. If a name appeared in two arrays, the one earlier in module order would be
  // found and the other never reached.
  for (const NativeModule& module : k_modules)
    for (const NativeToken& token : module.tokens)
      if (token.name == name) return {&module, &token};
  return {};
}

}  // namespace

// constinit forces this span to be set during constant initialization, so code in other static
// initializers sees every name rather than an empty span.
constinit const std::span<const std::string_view> NATIVE_MODULE_NAMES = k_names;

// A view of the static descriptor array that stays valid for the whole program.
std::span<const NativeModule> native_modules() { return k_modules; }

// Null for an unknown name, because find_token then returns no module.
const NativeModule* native_module_of(std::string_view name) { return find_token(name).module; }

std::optional<std::int64_t> configured_priority(std::string_view name, const VexelConfig& config) {
  // Priority is resolved per token. With [vexel.cost] setting priority 5 and the total_cost_usd
  // sub-table setting 9, vexel.cost.total_cost_usd gets 9 and vexel.cost.total_lines_added gets 5.
  FoundToken found = find_token(name);
  if (!found.token) return std::nullopt;
  // A sub-table that exists but leaves priority unset falls through to the module table, so it
  // does not hide the module's value.
  if (found.token->subfield_in)
    if (const PriorityKey* own = found.token->subfield_in(config); own && own->priority) return own->priority;
  // Every descriptor sets priority_in, and found.module is non-null whenever found.token is, so no
  // check is needed here; a missing module table gives nothing.
  const PriorityKey* table = found.module->priority_in(config);
  return table ? table->priority : std::nullopt;
}

// Reads the same places as configured_priority, first each module table and then each token's
// sub-table, and returns at the first priority set. With none set, every module and token is
// visited and the answer is false.
bool any_priority_configured(const VexelConfig& config) {
  for (const NativeModule& module : k_modules) {
    if (const PriorityKey* table = module.priority_in(config); table && table->priority) return true;
    for (const NativeToken& token : module.tokens)
      if (const PriorityKey* own = token.subfield_in ? token.subfield_in(config) : nullptr; own && own->priority)
        return true;
  }
  return false;
}

std::optional<std::string> render_native_module(std::string_view name, const Context& context,
                                                const VexelConfig& config) {
  // Pure dispatch: the token's renderer receives the whole context and configuration, and its
  // result, including nothing, is passed through unchanged.
  if (const NativeToken* token = find_token(name).token) return token->render(context, config);
  // Only an unknown name is handled here: it is logged with the name quoted and gives nothing, the
  // same result a renderer gives when it has no value.
  log::warn("vexel::modules", "vexel: unknown native module '" + std::string(name) + "' — skipping");
  return std::nullopt;
}

}  // namespace vexel
