/*
 * Chooses the error and hint pair the explain report shows for a module that rendered empty, and
 * the configuration table label shown beside it. explain_hint first reports a disabled named
 * table, then dispatches on the module's empty_hint source: account credentials, usage credentials
 * plus the cached usage answer, or the registry's fixed text. Credential states are told apart by
 * whether read_access_token succeeds and whether its error text contains "credentials not found".
 */
#include "commands/explain_hints.hpp"

#include <array>

#include "account/credentials.hpp"
#include "modules/registry.hpp"
#include "modules/usage_limits.hpp"

namespace vexel {
namespace {

// The shared closing sentence of every login hint.
constexpr std::string_view k_login_again = "completing the login flow, then run `vexel explain` again.";

// The module's table when the report names it; nothing when absent or unnamed.
const DisabledKey* named_table(const NativeModule& module, const VexelConfig& config) {
  // An unnamed table yields nothing even when configured, so its label reads "(default)" and its
  // disabled flag is not consulted here.
  if (module.explain_table == ExplainTable::unnamed) return nullptr;
  return module.table_in(config);
}

// Classifies by substring of the error text, so any other wording counts as malformed or
// unavailable.
bool credentials_missing(const std::string& error) { return error.find("credentials not found") != std::string::npos; }

// Three outcomes: a readable token means the profile fetch failed; a missing credential asks for
// sign-in; any other error asks for re-authentication.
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

// Exact matches only; other usage_limits names fall through to the general checks.
bool is_per_model_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> k_names{"vexel.usage_limits.opus", "vexel.usage_limits.sonnet",
                                                           "vexel.usage_limits.cowork", "vexel.usage_limits.per_model",
                                                           "vexel.usage_limits.oauth_apps"};
  for (auto n : k_names)
    if (n == name) return true;
  return false;
}

// Any reset time, nonzero percentage or nonempty reset string counts as a window; data with zero
// percentages, no reset times and empty strings counts as none.
bool has_windows(const UsageLimitsData& d) {
  return d.five_hour_resets_at_epoch || d.seven_day_resets_at_epoch || d.five_hour_pct != 0.0 ||
         d.seven_day_pct != 0.0 || !d.five_hour_resets_at.empty() || !d.seven_day_resets_at.empty();
}

// Credential errors are checked before the cache, so a missing credential wins over any plan
// explanation.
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
  // Stale cache entries are accepted; with no transcript path there is no data and the
  // fetch-failure hint is returned.
  if (context.transcript_path) data = read_usage_cache(*context.transcript_path, AllowStale::yes, std::nullopt);
  if (!data) return fetch_failed;
  if (is_per_model_name(name) && !has_windows(*data))
    return {"per-model breakdowns are unavailable on this plan",
            "Claude Enterprise reports usage via monthly credits (`extra_usage`) only. Use `$vexel.usage_limits` or "
            "`$vexel.usage_limits.extra_usage` instead."};
  // When the cache shows windows or enabled extra usage, the emptiness is blamed on the fetch;
  // only when it shows neither, with an absent flag counting as false, is it blamed on the plan.
  if (has_windows(*data) || data->extra_usage_enabled.value_or(false)) return fetch_failed;
  return {"usage_limits returned no data — your plan reports no usage windows or extra credits",
          "If you're on Claude Enterprise, ask your admin to verify extra-credit billing is enabled for your account."};
}

}  // namespace

// For a table "context_window" this gives "[vexel.context_window]".
std::optional<std::string> config_table_label(std::string_view name, const VexelConfig& config) {
  const NativeModule* module = native_module_of(name);
  if (!module || !named_table(*module, config)) return std::nullopt;
  return "[vexel." + std::string(module->table) + "]";
}

ExplainHint explain_hint(std::string_view name, const Context& context, const VexelConfig& config) {
  const NativeModule* module = native_module_of(name);
  // Names the registry does not know get the generic no-value hint.
  if (!module) return {std::string(k_no_value_hint.error), std::string(k_no_value_hint.hint)};
  // The disabled check comes before the source dispatch, so a disabled module never triggers a
  // credential read.
  if (const DisabledKey* table = named_table(*module, config); table && table->is_disabled())
    return {"module explicitly disabled in config",
            "Remove `disabled = true` from the [vexel." + std::string(module->table) + "] section in starship.toml."};

  switch (module->empty_hint.source) {
    case HintSource::account_credentials:
      return account_hint();
    case HintSource::usage_credentials:
      return usage_hint(name, context);
    // Fixed hints fall through to the registry's own error and hint strings.
    case HintSource::fixed:
      break;
  }
  return {std::string(module->empty_hint.error), std::string(module->empty_hint.hint)};
}

}  // namespace vexel
