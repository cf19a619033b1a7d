#include "commands/doctor.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "account/account_profile.hpp"
#include "account/account_service.hpp"
#include "account/credentials.hpp"
#include "account/network_budget.hpp"
#include "account/usage_cache.hpp"
#include "account/usage_client.hpp"
#include "commands/npm_install.hpp"
#include "commands/settings_file.hpp"
#include "config/discovery.hpp"
#include "config/home_dir.hpp"
#include "config/loader.hpp"
#include "modules/registry.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/executable.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "render/line_layout.hpp"
#include "render/line_renderer.hpp"
#include "render/row_width.hpp"
#include "text/comma_separated.hpp"
#include "version.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

// The marks that start each line, and what starts the line of a fix.
constexpr std::string_view k_passed = "✓ ";
constexpr std::string_view k_warning = "! ";
constexpr std::string_view k_failed = "✗ ";
constexpr std::string_view k_fix = "  fix: ";

// Whether the status line needs what a check looks at, or only shows less without it.
enum class Need { required, optional };

// The report of one run: its lines, and whether anything failed.
class Findings {
 public:
  explicit Findings(ReportLine report) : m_report(std::move(report)) {}

  void passed(const std::string& text) const { m_report(std::string(k_passed) + text); }
  void warning(const std::string& text, const std::string& fix) const {
    m_report(std::string(k_warning) + text);
    m_report(std::string(k_fix) + fix);
  }
  void failed(const std::string& text, const std::string& fix) {
    m_report(std::string(k_failed) + text);
    m_report(std::string(k_fix) + fix);
    m_healthy = false;
  }
  /// A failure when the status line needs what failed, else a warning.
  void fault(Need need, const std::string& text, const std::string& fix) {
    if (need == Need::required)
      failed(text, fix);
    else
      warning(text, fix);
  }
  bool healthy() const { return m_healthy; }

 private:
  ReportLine m_report;
  bool m_healthy = true;
};

// The program file `program` names: a path as it is, a bare name through PATH.
std::optional<fs::path> program_file(const std::string& program) {
  const fs::path path = platform::path_from_utf8(program);
  if (path.has_parent_path()) {
    if (platform::file_info(path)) return path;
    return std::nullopt;
  }
  return platform::find_program(program);
}

// The statusLine's program: that it exists, is a vexel, and which one.
void check_program(const std::string& command, Findings& findings) {
  const std::optional<std::string> program = command_program(command);
  if (!program) {
    findings.failed("statusLine: its command is empty", "run vexel init --force");
    return;
  }
  if (starts_node(*program)) {
    findings.warning("statusLine: " + *program +
                         " starts Node on every refresh, which costs 0.7 to 2 s each (up to 10 s on Windows)",
                     "run vexel init --force from an installed vexel to wire its executable itself");
    return;
  }
  const std::optional<fs::path> file = program_file(*program);
  if (!file) {
    findings.failed("statusLine: " + *program + " does not exist", "run vexel init --force");
    return;
  }
  const std::string shown = platform::path_to_utf8(*file);
  const std::optional<std::string> version = reported_version(*file);
  if (!version) {
    findings.failed("statusLine: " + shown + " is not a vexel", "run vexel init --force");
    return;
  }
  if (*version != k_version) {
    findings.warning("statusLine: " + shown + " is vexel " + *version + ", this is vexel " + std::string(k_version),
                     "run vexel init --force from the vexel you mean to use");
    return;
  }
  findings.passed("statusLine: " + shown + " is this vexel " + std::string(k_version));
}

void check_settings(const fs::path& home, Findings& findings) {
  // Shown in the platform's own form: backslashes throughout on Windows.
  const fs::path path = settings_path(home).make_preferred();
  const std::string shown = platform::path_to_utf8(path);
  if (!platform::file_info(path)) {
    findings.failed("settings.json: not found at " + shown, "run vexel init");
    return;
  }
  auto settings = read_settings(path);
  if (!settings) {
    findings.failed("settings.json: " + settings.error(), "mend the file, or move it away and run vexel init");
    return;
  }
  findings.passed("settings.json: " + shown);
  const Settings& value = settings->value;
  auto status_line = value.find("statusLine");
  if (status_line == value.end()) {
    findings.failed("statusLine: not set in " + shown, "run vexel init");
    return;
  }
  auto type = status_line->is_object() ? status_line->find("type") : status_line->end();
  auto command = status_line->is_object() ? status_line->find("command") : status_line->end();
  if (!status_line->is_object() || type == status_line->end() || *type != "command" || command == status_line->end() ||
      !command->is_string()) {
    findings.failed("statusLine: not of type \"command\" with a command", "run vexel init --force");
    return;
  }
  check_program(command->get<std::string>(), findings);
}

// The tokens of `templates` that need starship, and the native modules among
// them that read the account service's credentials ("required" for the
// account, "fallback" for usage, which the session usually carries).
struct TokenNeeds {
  std::set<std::string> starship;
  std::set<std::string> credentials_required;
  std::set<std::string> credentials_fallback;
};

TokenNeeds token_needs(const std::vector<std::string>& templates) {
  TokenNeeds needs;
  for (const std::string& line : templates) {
    for_each_line_token(line, [&](const LineToken& token) {
      if (token.kind == LineToken::Kind::starship_prompt) {
        needs.starship.insert("$starship_prompt");
      } else if (token.kind == LineToken::Kind::passthrough) {
        needs.starship.insert("$" + token.text);
      } else if (token.kind == LineToken::Kind::native) {
        if (const NativeModule* module = native_module_of(token.text)) {
          if (module->empty_hint.source == HintSource::account_credentials)
            needs.credentials_required.insert("$" + token.text);
          if (module->empty_hint.source == HintSource::usage_credentials)
            needs.credentials_fallback.insert("$" + token.text);
        }
      }
      return true;
    });
  }
  return needs;
}

// How the answers every session of the login shares stand, as the next
// render would find them. A cooldown after a failed request is why figures
// stay old or missing for a while.
void report_cache(const std::string& name, const SharedCacheState& state, std::uint64_t now, Findings& findings) {
  using Answer = SharedCacheState::Answer;
  const std::string answer = state.answer == Answer::fresh   ? "fresh"
                             : state.answer == Answer::stale ? "stale"
                                                             : "empty";
  if (state.cooling_until) {
    findings.warning(name + ": " + answer + ", and the service is not asked for another " +
                         std::to_string(*state.cooling_until - now) + " s after a failed request",
                     "wait, or run vexel doctor --network to see what the service answers");
    return;
  }
  findings.passed(name + ": " + answer + (state.answer == Answer::fresh ? "" : ": the next render asks the service"));
}

void check_caches(const TokenNeeds& needs, const std::string& fingerprint, Findings& findings) {
  const std::optional<fs::path> folder = platform::vexel_cache_folder();
  if (!folder) return;  // without a home folder nothing is shared, and that is reported already
  const std::uint64_t now = platform::now_epoch_seconds();
  if (!needs.credentials_fallback.empty())
    report_cache("usage cache", shared_usage_cache_state(*folder, fingerprint, now), now, findings);
  if (!needs.credentials_required.empty())
    report_cache("profile cache", shared_profile_cache_state(*folder, fingerprint, now), now, findings);
}

void check_needs(const TokenNeeds& needs, Findings& findings) {
  if (!needs.starship.empty()) {
    if (auto starship = platform::find_program("starship")) {
      findings.passed("starship: " + platform::path_to_utf8(*starship) + " answers " + comma_separated(needs.starship));
    } else {
      findings.failed("starship: not on PATH, and " + comma_separated(needs.starship) + " need it",
                      "install starship, or take those tokens out of the configuration");
    }
  }
  if (needs.credentials_required.empty() && needs.credentials_fallback.empty()) return;
  std::set<std::string> users = needs.credentials_required;
  users.insert(needs.credentials_fallback.begin(), needs.credentials_fallback.end());
  // Only whether the token can be read: not a byte of it is kept or shown.
  if (auto token = read_access_token(); token) {
    findings.passed("credentials: readable, for " + comma_separated(users));
    check_caches(needs, fingerprint_token(*token), findings);
  } else if (!needs.credentials_required.empty()) {
    findings.failed("credentials: " + token.error() + " — " + comma_separated(users) + " need them",
                    "sign in to Claude Code (/login)");
  } else {
    findings.warning(
        "credentials: " + token.error() + " — " + comma_separated(users) + " show only what the session carries",
        "sign in to Claude Code (/login)");
  }
}

// The width a laid-out configuration fits its lines to, and where it comes
// from. A terminal's shell seldom exports COLUMNS, while Claude Code sets it
// for the status line: only a COLUMNS that cannot be read is worth a mark.
void check_width(const VexelConfig& config, const std::vector<std::string>& templates, Findings& findings) {
  const std::optional<std::string> columns = platform::env_var("COLUMNS");
  const std::optional<LineLayout> layout = line_layout_for(config, templates, columns);
  if (!layout) return;  // lines are shown as written: no width applies
  const std::string described = describe_row_width(layout->width);
  switch (layout->width.source) {
    case RowWidth::Source::columns:
    case RowWidth::Source::configured:
      findings.passed("width: " + described);
      return;
    case RowWidth::Source::columns_missing:
      findings.passed("width: " + described + " here; Claude Code sets COLUMNS when it runs the status line");
      return;
    case RowWidth::Source::columns_invalid:
      findings.warning("width: " + described, "unset COLUMNS, or set width in the [vexel.layout] table");
      return;
  }
}

// The configuration's checks; what its tokens need, when it loads.
std::optional<TokenNeeds> check_config(const std::optional<fs::path>& config_path,
                                       const std::optional<std::string>& current_dir, Findings& findings) {
  DiscoveredConfig found = discover_config(config_path, current_dir);
  if (found.source.kind == ConfigSource::Kind::default_config) {
    findings.failed("configuration: none found" + (current_dir ? " from " + *current_dir : std::string()) +
                        " or in the home folder's .config",
                    "run vexel init, or vexel preset --list to pick a preset");
    return std::nullopt;
  }
  const fs::path& path = *found.source.path;
  auto loaded =
      found.source.kind == ConfigSource::Kind::dedicated ? load_dedicated_config(path) : load_starship_config(path);
  if (!loaded) {
    findings.failed("configuration: " + loaded.error(), "mend the file where the error says");
    return std::nullopt;
  }
  findings.passed("configuration: " + found.source.display());
  const std::vector<std::string> templates = line_templates(*loaded);
  if (templates.empty()) {
    findings.failed("configuration: " + platform::path_to_utf8(path) + " has neither lines nor format: no line shows",
                    "add lines = [...] to its [vexel] table, or start from vexel preset --list");
    return std::nullopt;
  }
  TokenNeeds needs = token_needs(templates);
  check_needs(needs, findings);
  check_width(*loaded, templates, findings);
  return needs;
}

constexpr std::string_view k_connection_fix =
    "check the connection and any proxy (HTTPS_PROXY), and VEXEL_API_BASE_URL when it is set";

// What to do about a usage request that failed with `error`.
std::string network_fix(const std::string& error, const RetryAdvice& advice) {
  if (error.starts_with("API returned 401") || error.starts_with("API returned 403"))
    return "sign in to Claude Code again (/login)";
  if (error.starts_with("API returned 429") || error.starts_with("API returned 503")) {
    if (auto wait = advice.get()) return "wait " + std::to_string(wait->count()) + " s, as the service asks";
    return "wait a few minutes: the service is busy";
  }
  if (error.starts_with("API returned ")) return "try again later: the service is failing";
  if (error.starts_with("network error: ")) return std::string(k_connection_fix);
  return "update vexel: this version does not read the service's answer";
}

// One usage request within a render's budget: tells a service that does not
// answer, or refuses this login, from a fault of vexel's own. Nothing of the
// answer is kept.
void check_network(Need need, Findings& findings) {
  const std::string url = account_service_base_url() + std::string(k_usage_path);
  auto token = read_access_token();
  if (!token) {
    findings.fault(need, "network: no request to " + url + ": " + token.error(), "sign in to Claude Code (/login)");
    return;
  }
  auto advice = std::make_shared<RetryAdvice>();
  const auto started = std::chrono::steady_clock::now();
  FetchOutcome<UsageLimitsData> outcome = run_with_deadline<UsageLimitsData>(
      [token = std::move(*token), advice] { return fetch_usage(token, advice.get()); }, k_network_budget);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (!outcome) {
    findings.fault(need,
                   "network: " + url + " gave no answer within " +
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(k_network_budget).count()) +
                       " s",
                   std::string(k_connection_fix));
    return;
  }
  if (!*outcome) {
    findings.fault(need, "network: " + url + ": " + outcome->error(), network_fix(outcome->error(), *advice));
    return;
  }
  const UsageLimitsData& usage = **outcome;
  findings.passed("network: " + url + " answered in " + std::to_string(took) + " ms (5-hour " +
                  std::to_string(std::lround(usage.five_hour_pct)) + "%, 7-day " +
                  std::to_string(std::lround(usage.seven_day_pct)) + "%)");
}

}  // namespace

bool starts_node(std::string_view program) {
  // Either separator: a Windows command is judged the same wherever it is read.
  std::size_t slash = program.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? program : program.substr(slash + 1);
  std::string name(file.substr(0, file.find('.')));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name == "node" || name == "npx" || name == "npm";
}

std::optional<std::string> command_program(std::string_view command) {
  std::size_t at = command.find_first_not_of(" \t");
  if (at == std::string_view::npos) return std::nullopt;
  std::string word;
  while (at < command.size() && command[at] != ' ' && command[at] != '\t') {
    const char c = command[at];
    if (c == '\'' || c == '"') {
      std::size_t close = command.find(c, at + 1);
      if (close == std::string_view::npos) close = command.size();
      word += command.substr(at + 1, close - at - 1);
      at = close + 1;
    } else if (c == '\\' && at + 1 < command.size() && command[at + 1] == '\'') {
      // The escaped quote between two single-quoted parts.
      word += '\'';
      at += 2;
    } else {
      word += c;
      ++at;
    }
  }
  return word;
}

bool run_doctor(const DoctorRequest& request, const ReportLine& report) {
  Findings findings(visible_lines(report));
  findings.passed("vexel " + std::string(k_version));
  if (auto home = resolve_home_dir()) {
    check_settings(*home, findings);
  } else {
    findings.failed("home folder: none of CLAUDE_HOME, HOME and USERPROFILE is set", "set HOME");
  }
  const std::optional<TokenNeeds> needs = check_config(request.config_path, request.current_dir, findings);
  if (request.network)
    check_network(needs && !needs->credentials_required.empty() ? Need::required : Need::optional, findings);
  return findings.healthy();
}

}  // namespace vexel
