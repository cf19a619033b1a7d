#include "commands/explain.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "account/usage_cache.hpp"
#include "commands/explain_hints.hpp"
#include "commands/sample_session.hpp"
#include "platform/clock.hpp"
#include "session/session_json.hpp"
#include "support/fixtures.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

using test::ScopedEnv;
using test::TempDir;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The row of `name` (marked or not) in a report.
std::string row_of(const std::string& report, std::string_view name) {
  for (const auto& line : split_lines(report)) {
    std::string_view l = line;
    if (l.starts_with("⚠ ")) l.remove_prefix(std::string_view("⚠ ").size());
    if (l.starts_with(std::string(name) + " ")) return line;
  }
  return {};
}

// A home without credentials and an account service that refuses at once, so
// no test reaches the network.
class Explain : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv claude_home{"CLAUDE_HOME", std::nullopt};
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv profile{"USERPROFILE", std::nullopt};
  ScopedEnv service{"VEXEL_API_BASE_URL", "https://127.0.0.1:9"};
  Context sample = parse_session(sample_session_document()).value();

  // Caches and failure markers land in the temporary home, not beside the sample's made-up transcript.
  void SetUp() override { sample.transcript_path = (home.path() / "projects/p/t.jsonl").string(); }

  std::string report(const VexelConfig& config = {}, std::vector<std::string> notes = {}) {
    return build_explain_report(sample, config, ConfigSource{}, notes);
  }
};

TEST_F(Explain, LaysOutTheHeaderRowsAndColumns) {
  auto lines = split_lines(report());
  ASSERT_GE(lines.size(), 49u);
  EXPECT_EQ(lines[0], "vexel explain — using config: (default — no config file found)");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Module" + std::string(57, ' ') + " Value" + std::string(25, ' ') + " Config");
  EXPECT_EQ(count_code_points(lines[3]), 117u);
  EXPECT_EQ(lines[3].find_first_not_of("─"), std::string::npos);
  EXPECT_EQ(lines[4], "vexel.model" + std::string(52, ' ') + " Sonnet" + std::string(24, ' ') + " (default)");
  EXPECT_EQ(lines[48], "⚠ vexel.account" + std::string(48, ' ') + " (empty)" + std::string(23, ' ') + " (default)");

  const std::string r = report();
  EXPECT_EQ(row_of(r, "vexel.cost").substr(64, 6), "$0.00 ");
  EXPECT_EQ(row_of(r, "vexel.context_window.used_tokens").substr(64, 13), "6%(10k/200k) ");
  EXPECT_EQ(row_of(r, "vexel.version").substr(64, 6), "1.8.0 ");
  EXPECT_NE(row_of(r, "vexel.session_id").find(" a1b2c3d4-e5f6-7890-abcd-ef123… (default)"), std::string::npos);
  EXPECT_NE(row_of(r, "vexel.transcript_path").find(" " + home.path().string().substr(0, 5)), std::string::npos);
  EXPECT_EQ(row_of(r, "vexel.context_window.exceeds_200k").rfind("⚠ ", 0), 0u);
  // A name longer than its column pushes the rest along rather than being cut.
  EXPECT_EQ(
      row_of(r, "vexel.context_window.current_usage.cache_creation_input_tokens"),
      "vexel.context_window.current_usage.cache_creation_input_tokens  6800" + std::string(26, ' ') + " (default)");
}

TEST_F(Explain, ValuesLoseEscapesAndKeepAtMostThirtyCharacters) {
  sample.cwd = std::string(30, 'c');
  sample.session_id = std::string(31, 's');
  const std::string r = report(test::config("[vexel.model]\nstyle = 'bold red'\n[vexel.context_bar]\nstyle = '208'"));
  EXPECT_NE(row_of(r, "vexel.model").find(" Sonnet "), std::string::npos);
  EXPECT_NE(row_of(r, "vexel.context_bar").find(" █░░░░░░░░░ 6% "), std::string::npos);
  EXPECT_EQ(r.find('\x1b'), std::string::npos);
  EXPECT_NE(row_of(r, "vexel.cwd").find(" " + std::string(30, 'c') + " "), std::string::npos);
  EXPECT_NE(row_of(r, "vexel.session_id").find(" " + std::string(29, 's') + "… "), std::string::npos);
  EXPECT_NE(row_of(r, "vexel.model").find(" [vexel.model]"), std::string::npos);
}

// Modules added later appear where a configuration asks for them (their table,
// or their token in a line), so the report of any other configuration is as before.
TEST_F(Explain, NewerModulesAreListedOnlyWhereTheConfigurationAsksForThem) {
  const std::string plain = report();
  for (std::string_view name : {"vexel.pr", "vexel.worktree", "vexel.repo", "vexel.session_name", "vexel.prompt_cache",
                                "vexel.thinking", "vexel.fast_mode"})
    EXPECT_EQ(row_of(plain, name), "") << name;

  const std::string asked = report(test::config(R"(
[vexel]
lines = ["$vexel.repo[x](red) $vexel.thinking, $vexel.session_name"]
format = "$vexel.prompt_cache"
[vexel.pr]
hyperlink = true
[vexel.fast_mode]
disabled = true
)"));
  EXPECT_EQ(row_of(asked, "vexel.pr"),
            "vexel.pr" + std::string(55, ' ') + " #123" + std::string(26, ' ') + " [vexel.pr]")
      << "the link's escape is dropped whole";
  EXPECT_NE(row_of(asked, "vexel.repo").find(" user/myproject "), std::string::npos);
  EXPECT_NE(row_of(asked, "vexel.session_name").find(" sample session "), std::string::npos);
  EXPECT_NE(row_of(asked, "vexel.prompt_cache").find(" warm "), std::string::npos);
  EXPECT_EQ(row_of(asked, "vexel.thinking"), "") << "`$vexel.thinking,` names another token";
  EXPECT_EQ(row_of(asked, "vexel.worktree"), "");
  EXPECT_NE(row_of(asked, "vexel.fast_mode").find("⚠ vexel.fast_mode"), std::string::npos);
  EXPECT_NE(asked.find("Remove `disabled = true` from the [vexel.fast_mode] section"), std::string::npos);
}

TEST_F(Explain, EveryEmptyRowHasOneHintInTheSameOrder) {
  sample.vim.reset();
  const std::string r = report();
  auto lines = split_lines(r);
  std::vector<std::string> marked, hinted;
  bool in_hints = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "─── Hints for modules showing (empty) " + [] {
          std::string s;
          for (int k = 0; k < 34; ++k) s += "─";
          return s;
        }()) {
      in_hints = true;
      EXPECT_EQ(count_code_points(lines[i]), 72u);
      continue;
    }
    if (!lines[i].starts_with("⚠ ")) continue;
    std::string name = lines[i].substr(std::string_view("⚠ ").size());
    if (in_hints) {
      hinted.push_back(name);
      EXPECT_EQ(lines[i - 1], "");
      EXPECT_EQ(lines[i + 1].rfind("  Error: ", 0), 0u);
      EXPECT_EQ(lines[i + 2].rfind("  Hint:  ", 0), 0u);
    } else {
      marked.push_back(name.substr(0, name.find(' ')));
    }
  }
  EXPECT_EQ(marked, hinted);
  EXPECT_NE(
      r.find("⚠ vexel.vim\n  Error: vim mode data absent — vim mode may not be enabled\n  Hint:  Enable vim mode: "
             "add \"vim.mode\": \"INSERT\" to ~/.claude/settings.json."),
      std::string::npos);
}

TEST_F(Explain, DisabledTablesNameTheirSection) {
  const std::string r = report(test::config("[vexel.vim]\ndisabled = true\n[vexel.session]\ndisabled = true"));
  for (std::string_view name : {"vexel.vim", "vexel.vim.mode"}) {
    EXPECT_EQ(row_of(r, name).rfind("⚠ ", 0), 0u);
    EXPECT_NE(row_of(r, name).find("[vexel.vim]"), std::string::npos);
  }
  EXPECT_NE(r.find("⚠ vexel.vim.mode\n  Error: module explicitly disabled in config\n  Hint:  Remove `disabled = true` "
                   "from the [vexel.vim] section in starship.toml."),
            std::string::npos);
  for (std::string_view name :
       {"vexel.cwd", "vexel.session_id", "vexel.transcript_path", "vexel.version", "vexel.output_style"}) {
    EXPECT_NE(row_of(r, name).find("(empty)                        [vexel.session]"), std::string::npos) << name;
    EXPECT_NE(r.find("⚠ " + std::string(name) +
                     "\n  Error: module explicitly disabled in config\n  Hint:  Remove `disabled = true` from the "
                     "[vexel.session] section in starship.toml."),
              std::string::npos)
        << name;
  }
}

TEST_F(Explain, NotesCloseTheReport) {
  auto lines = split_lines(report({}, {"first note"}));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "");
  EXPECT_EQ(count_code_points(lines[lines.size() - 3]), 68u);
  EXPECT_EQ(lines[lines.size() - 3].rfind("─── Note ─", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), "i  first note");
  EXPECT_NE(report().back(), '\n');
}

TEST_F(Explain, CredentialHintsTellMissingFromMalformed) {
  EXPECT_EQ(explain_hint("vexel.usage_limits", sample, {}).error,
            "usage_limits returned no data — no Claude Code credential found");
  EXPECT_EQ(explain_hint("vexel.account", sample, {}).error,
            "account returned no data — no Claude Code credential found");
  EXPECT_EQ(explain_hint("vexel.account", sample, {}).hint,
            "Authenticate by opening Claude Code and completing the login flow, then run `vexel explain` again.");

  home.write(".claude/.credentials.json", "{\"claudeAiOauth\": {}}");
  EXPECT_EQ(explain_hint("vexel.usage_limits.opus", sample, {}).error,
            "usage_limits returned no data — credential appears malformed or tool unavailable");
  EXPECT_EQ(explain_hint("vexel.account", sample, {}).error,
            "account returned no data — credential appears malformed or tool unavailable");

  home.write(".claude/.credentials.json", R"({"claudeAiOauth": {"accessToken": "tok"}})");
  EXPECT_EQ(explain_hint("vexel.account", sample, {}).error,
            "account returned no data — credential present but profile fetch failed");
  EXPECT_EQ(explain_hint("vexel.usage_limits", sample, {}).error,
            "usage_limits returned no data — credential present but API fetch failed");
  EXPECT_EQ(explain_hint("vexel.peak_usage", sample, {}).error, "module returned no value");
}

TEST_F(Explain, UsageHintsReadTheCachedData) {
  home.write(".claude/.credentials.json", R"({"claudeAiOauth": {"accessToken": "tok"}})");

  UsageLimitsData credits_only;
  credits_only.extra_usage_enabled = true;
  write_usage_cache(*sample.transcript_path, credits_only, 0, std::nullopt, 0);
  EXPECT_EQ(explain_hint("vexel.usage_limits.opus", sample, {}).error,
            "per-model breakdowns are unavailable on this plan");
  EXPECT_EQ(explain_hint("vexel.usage_limits", sample, {}).error,
            "usage_limits returned no data — credential present but API fetch failed");

  write_usage_cache(*sample.transcript_path, UsageLimitsData{}, 0, std::nullopt, 0);
  EXPECT_EQ(explain_hint("vexel.usage_limits", sample, {}).error,
            "usage_limits returned no data — your plan reports no usage windows or extra credits");

  UsageLimitsData windows;
  windows.seven_day_pct = 12.0;
  write_usage_cache(*sample.transcript_path, windows, 0, "another login", 0);
  EXPECT_EQ(explain_hint("vexel.usage_limits.sonnet", sample, {}).error,
            "usage_limits returned no data — credential present but API fetch failed");
}

class ExplainProcess : public ::testing::Test {
 protected:
  TempDir home;
  TempDir project;

  test::RunResult run(test::RunOptions options) {
    options.env.emplace("HOME", home.path().string());
    options.env.emplace("NO_COLOR", "1");
    options.env.emplace("VEXEL_API_BASE_URL", "https://127.0.0.1:9");
    return test::run_vexel(options);
  }
};

TEST_F(ExplainProcess, FallsBackToTheSampleAndCreatesItsEditableCopyOnce) {
  auto first = run({.args = {"explain"}, .stdin_text = "not json", .env = {{"VEXEL_LOG", "warn"}}});
  EXPECT_EQ(first.status, 0);
  EXPECT_NE(first.out.find("\nvexel.model" + std::string(52, ' ') + " Sonnet "), std::string::npos);
  const std::string sample_file = (home.path() / ".config/vexel/sample-context.json").string();
  EXPECT_TRUE(first.out.ends_with("\ni  Created sample context at " + sample_file +
                                  ". Edit it to test different threshold scenarios.\n"));
  EXPECT_NE(first.err.find("WARN vexel::explain: vexel explain: failed to parse stdin JSON: "), std::string::npos);
  EXPECT_NE(first.err.find(" — falling back to sample context"), std::string::npos);

  home.write(".config/vexel/sample-context.json",
             test::read_text(sample_file).replace(test::read_text(sample_file).find("6.0"), 3, "85.0"));
  auto second = run({.args = {"explain"}});  // empty input falls back too
  EXPECT_EQ(second.out.find("─── Note"), std::string::npos);
  EXPECT_NE(second.out.find(" ████████░░ 85% "), std::string::npos);
}

TEST_F(ExplainProcess, CreatesNothingBesideTheSamplesMadeUpTranscript) {
  // With credentials, the usage flow fails its request and would record the failure beside the transcript.
  home.write(".claude/.credentials.json", R"({"claudeAiOauth": {"accessToken": "tok"}})");
  const std::filesystem::path made_up = "/home/user/.claude/projects/myproject/vexel";
  if (std::filesystem::exists(made_up)) GTEST_SKIP() << made_up << " already exists on this machine";
  auto result = run({.args = {"explain"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(std::filesystem::exists(made_up));
  EXPECT_FALSE(std::filesystem::exists("/home/user/.claude/projects/myproject"));
}

// A per-model window whose format is empty renders empty text: a value, not a module without one.
TEST_F(ExplainProcess, AnEmptyPerModelTextIsAValueWithoutAHint) {
  home.write(".claude/.credentials.json", R"({"claudeAiOauth": {"accessToken": "tok"}})");
  const std::string transcript = (project.path() / "t.jsonl").string();
  UsageLimitsData data;
  data.seven_day_pct = 12;
  data.seven_day_opus_pct = 40;
  write_usage_cache(transcript, data, 86400, fingerprint_token("tok"), platform::now_epoch_seconds());
  auto config = project.write("vexel.toml", "[usage_limits]\nopus_format = ''");
  auto result = run({.args = {"explain", "--config", config.string()},
                     .stdin_text = nlohmann::json{{"transcript_path", transcript}}.dump()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(row_of(result.out, "vexel.usage_limits.per_model"), "vexel.usage_limits.per_model" +
                                                                    std::string(63 - 28, ' ') + " " +
                                                                    std::string(30, ' ') + " [vexel.usage_limits]");
  EXPECT_EQ(result.out.find("⚠ vexel.usage_limits.per_model"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("⚠ vexel.usage_limits.opus"), std::string::npos) << result.out;
}

TEST_F(ExplainProcess, UsesThePipedSessionAndTheConfigGivenOnEitherSide) {
  auto config = project.write("conf/vexel.toml", "[model]\nstyle = 'red'");
  const std::string session = R"({"model": {"display_name": "Opus"}})";
  auto before = run({.args = {"--config", config.string(), "explain"}, .stdin_text = session});
  auto after = run({.args = {"explain", "--config", config.string()}, .stdin_text = session});
  EXPECT_EQ(before.out, after.out);
  EXPECT_EQ(before.out.rfind("vexel explain — using config: " + config.string() + " (vexel.toml)\n", 0), 0u);
  EXPECT_NE(
      before.out.find("\nvexel.model" + std::string(52, ' ') + " Opus" + std::string(26, ' ') + " [vexel.model]\n"),
      std::string::npos);
  EXPECT_NE(before.out.find("⚠ vexel.cost "), std::string::npos);

  // A file that cannot be loaded, the empty path included, is named and the defaults are shown.
  for (const std::string& unloadable : {(project.path() / "nope.toml").string(), std::string()}) {
    auto missing =
        run({.args = {"explain", "--config", unloadable}, .stdin_text = session, .env = {{"VEXEL_LOG", "warn"}}});
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out.rfind("vexel explain — using config: " + unloadable + "\n", 0), 0u) << missing.out;
    EXPECT_NE(missing.err.find("vexel: failed to load config from " + unloadable + ": "), std::string::npos)
        << missing.err;
  }
}

}  // namespace
}  // namespace vexel
