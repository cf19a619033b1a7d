#include "commands/explain_hints.hpp"

#include <array>

#include "account/credentials.hpp"
#include "modules/usage_limits.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_wiring_hint =
    "Ensure Claude Code is running and vexel is wired via \"statusLine\": {\"type\": \"command\", \"command\": "
    "\"vexel\"} in ~/.claude/settings.json.";
constexpr std::string_view k_login_again = "completing the login flow, then run `vexel explain` again.";

bool is_session_group(std::string_view group) {
  return group == "cwd" || group == "session_id" || group == "transcript_path" || group == "version" ||
         group == "output_style";
}

// The table behind a group: whether the configuration has it, and whether it is disabled.
struct TableState {
  bool present = false;
  bool disabled = false;
};

template <class Table>
TableState state_of(const std::optional<Table>& table) {
  return {table.has_value(), table && table->disabled.value_or(false)};
}

std::optional<TableState> table_state(std::string_view group, const VexelConfig& c) {
  if (group == "model") return state_of(c.model);
  if (group == "cost") return state_of(c.cost);
  if (group == "context_bar") return state_of(c.context_bar);
  if (group == "context_window") return state_of(c.context_window);
  if (group == "vim") return state_of(c.vim);
  if (group == "agent") return state_of(c.agent);
  if (group == "effort") return state_of(c.effort);
  if (is_session_group(group)) return state_of(c.session);
  if (group == "workspace") return state_of(c.workspace);
  if (group == "usage_limits") return state_of(c.usage_limits);
  if (group == "account") return state_of(c.account);
  return std::nullopt;  // no table is named for this group in the report
}

std::string table_name(std::string_view group) { return is_session_group(group) ? "session" : std::string(group); }

bool credentials_missing(const std::string& error) { return error.find("credentials not found") != std::string::npos; }

ExplainHint account_hint() {
  auto token = read_access_token();
  if (token)
    return {"account returned no data — credential present but profile fetch failed",
            "Your Claude Code token may have expired, or the account profile API was unreachable. Re-authenticate "
            "by opening Claude Code and " +
                std::string(k_login_again)};
  if (credentials_missing(token.error()))
    return {"account returned no data — no Claude Code credential found",
            "Authenticate by opening Claude Code and " + std::string(k_login_again)};
  return {"account returned no data — credential appears malformed or tool unavailable",
          "Re-authenticate by opening Claude Code and " + std::string(k_login_again)};
}

bool is_per_model_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> k_names{"vexel.usage_limits.opus", "vexel.usage_limits.sonnet",
                                                           "vexel.usage_limits.cowork", "vexel.usage_limits.per_model",
                                                           "vexel.usage_limits.oauth_apps"};
  for (auto n : k_names)
    if (n == name) return true;
  return false;
}

bool has_windows(const UsageLimitsData& d) {
  return d.five_hour_resets_at_epoch || d.seven_day_resets_at_epoch || d.five_hour_pct != 0.0 ||
         d.seven_day_pct != 0.0 || !d.five_hour_resets_at.empty() || !d.seven_day_resets_at.empty();
}

ExplainHint usage_hint(std::string_view name, const Context& context) {
  auto token = read_access_token();
  if (!token && credentials_missing(token.error()))
    return {"usage_limits returned no data — no Claude Code credential found",
            "Authenticate by opening Claude Code and " + std::string(k_login_again)};
  if (!token)
    return {"usage_limits returned no data — credential appears malformed or tool unavailable",
            "Re-authenticate by opening Claude Code and " + std::string(k_login_again)};

  const ExplainHint fetch_failed{
      "usage_limits returned no data — credential present but API fetch failed",
      "Your Claude Code token may have expired. Re-authenticate by opening Claude Code and " +
          std::string(k_login_again)};
  std::optional<UsageLimitsData> data;
  if (context.transcript_path) data = read_usage_cache(*context.transcript_path, AllowStale::yes, std::nullopt);
  if (!data) return fetch_failed;
  if (is_per_model_name(name) && !has_windows(*data))
    return {"per-model breakdowns are unavailable on this plan",
            "Claude Enterprise reports usage via monthly credits (`extra_usage`) only. Use `$vexel.usage_limits` or "
            "`$vexel.usage_limits.extra_usage` instead."};
  if (has_windows(*data) || data->extra_usage_enabled.value_or(false)) return fetch_failed;
  return {"usage_limits returned no data — your plan reports no usage windows or extra credits",
          "If you're on Claude Enterprise, ask your admin to verify extra-credit billing is enabled for your account."};
}

}  // namespace

std::string_view module_group(std::string_view name) {
  constexpr std::string_view k_prefix = "vexel.";
  std::string_view rest = name.substr(name.starts_with(k_prefix) ? k_prefix.size() : 0);
  return rest.substr(0, rest.find('.'));
}

std::optional<std::string> config_table_label(std::string_view group, const VexelConfig& config) {
  auto state = table_state(group, config);
  if (!state || !state->present) return std::nullopt;
  return "[vexel." + table_name(group) + "]";
}

ExplainHint explain_hint(std::string_view name, const Context& context, const VexelConfig& config) {
  std::string_view group = module_group(name);
  if (auto state = table_state(group, config); state && state->disabled)
    return {"module explicitly disabled in config",
            "Remove `disabled = true` from the [vexel." + table_name(group) + "] section in starship.toml."};

  if (group == "vim")
    return {"vim mode data absent — vim mode may not be enabled",
            "Enable vim mode: add \"vim.mode\": \"INSERT\" to ~/.claude/settings.json."};
  if (is_session_group(group)) return {"session field absent from Claude Code context", std::string(k_wiring_hint)};
  if (group == "cost") return {"cost data absent from Claude Code context", std::string(k_wiring_hint)};
  if (group == "model") return {"model data absent from Claude Code context", std::string(k_wiring_hint)};
  if (group == "workspace") return {"workspace data absent from Claude Code context", std::string(k_wiring_hint)};
  if (group == "agent")
    return {"agent data absent — no agent session active",
            "Agent data is only present during agent sessions. Start an agent session or use the --agent flag."};
  if (group == "effort")
    return {"effort data absent — the active model may not support the effort parameter",
            "The effort level appears only on models that support the reasoning-effort parameter. Switch to such a "
            "model, or adjust it mid-session with /effort."};
  if (group == "context_bar" || group == "context_window")
    return {"context_window data absent from Claude Code context (may be absent early in a session)",
            "Ensure Claude Code is running. Context window data appears after the first API response."};
  if (group == "account") return account_hint();
  if (group == "usage_limits") return usage_hint(name, context);
  return {"module returned no value", "Check vexel configuration and ensure Claude Code is running."};
}

}  // namespace vexel
