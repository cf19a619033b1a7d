#include "commands/doctor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/account_profile.hpp"
#include "account/failure_cooldown.hpp"
#include "account/usage_cache.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/executable.hpp"
#include "platform/path.hpp"
#include "support/https_server.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_starship.hpp"
#include "support/stand_in_vexel.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using Lines = std::vector<std::string>;

TEST(CommandProgram, TakesTheFirstWordAsAShellWould) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"/usr/bin/vexel", "/usr/bin/vexel"},
      {"  vexel --config x.toml", "vexel"},
      {"'/home/Jo Smith/bin/vexel'", "/home/Jo Smith/bin/vexel"},
      {"'/opt/it'\\''s/vexel' --version", "/opt/it's/vexel"},
      {"\"C:\\Users\\jo\\vexel.exe\"", "C:\\Users\\jo\\vexel.exe"},
      {"npx -y some-status-line", "npx"},
      {"", std::nullopt},
      {" \t", std::nullopt},
  };
  for (const auto& [command, program] : cases) EXPECT_EQ(command_program(command), program) << command;
}

TEST(StartsNode, NamesTheProgramsThatStartNode) {
  for (std::string_view program : {"npx", "node", "/usr/local/bin/node", "npm", "C:\\nodejs\\npx.cmd", "NPX.CMD"})
    EXPECT_TRUE(starts_node(program)) << program;
  for (std::string_view program : {"vexel", "/opt/nodes/vexel", "nodemon", ""})
    EXPECT_FALSE(starts_node(program)) << program;
}

// A scratch home and working folder, a PATH that holds only what a test puts
// there, and the doctor's report.
class Doctor : public ::testing::Test {
 protected:
  TempDir home;
  TempDir work;
  TempDir bin;
  ScopedEnv claude_home{"CLAUDE_HOME", std::nullopt};
  ScopedEnv plain_home{"HOME", home.path().string()};
  ScopedEnv user_profile{"USERPROFILE", std::nullopt};
  // vexel's own cache folder inside the scratch home, on either system.
  ScopedEnv xdg_cache{"XDG_CACHE_HOME", std::nullopt};
  ScopedEnv local_app_data{"LOCALAPPDATA", platform::path_to_utf8(home.path() / "AppData" / "Local")};
  const std::optional<std::string> user_path = test::get_env("PATH");
  ScopedEnv path{"PATH", bin.path().string()};
  const fs::path vexel = bin.path() / platform::executable_file_name("vexel");
  const std::string v{k_version};
  std::optional<fs::path> config_path;
  bool network = false;

  struct Outcome {
    bool healthy;
    Lines lines;
  };
  Outcome run() const {
    Outcome outcome{};
    outcome.healthy = run_doctor({config_path, platform::path_to_utf8(work.path()), network},
                                 [&](std::string_view line) { outcome.lines.emplace_back(line); });
    return outcome;
  }
  void wire(const std::string& command) const {
    home.write(".claude/settings.json",
               R"({"statusLine": {"type": "command", "command": )" + json_quoted(command) + "}}");
  }
  static std::string json_quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
  }
  void configure(const std::string& toml) const { home.write(".config/vexel.toml", toml); }
  std::string settings() const { return platform::path_to_utf8(home.path() / ".claude" / "settings.json"); }
  void sign_in() const {
    home.write(".claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"sk-ant-oat01-secret"}})");
  }
  // A working vexel wired, a configuration of `lines`, and the user signed in.
  void set_up(const std::string& lines) const {
    test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
    wire(platform::shell_command(vexel));
    configure("lines = [" + lines + "]\n");
    sign_in();
  }
};

// Everything in order: a line for each check, no fix, status 0.
TEST_F(Doctor, AWorkingSetupPassesEveryCheck) {
  test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
  wire(platform::shell_command(vexel));
  configure("lines = [\"$vexel.model\"]\n");
  Outcome outcome = run();
  EXPECT_TRUE(outcome.healthy);
  EXPECT_EQ(outcome.lines, (Lines{"✓ vexel " + v, "✓ settings.json: " + settings(),
                                  "✓ statusLine: " + platform::path_to_utf8(vexel) + " is this vexel " + v,
                                  "✓ configuration: " + platform::path_to_utf8(home.path() / ".config" / "vexel.toml") +
                                      " (vexel.toml)"}));
}

// Each fault in settings.json and what its statusLine runs: the line that
// names it, its fix, and whether the status line can still show.
TEST_F(Doctor, FindsEachFaultOfTheSettingsAndTheirProgram) {
  configure("lines = [\"$vexel.model\"]\n");
  const std::string shown = platform::path_to_utf8(vexel);
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Lines expected;  // the report's lines between the version and the configuration
    bool healthy;
  };
  const Case cases[] = {
      {"no settings.json", [] {}, {"✗ settings.json: not found at " + settings(), "  fix: run vexel init"}, false},
      {"not JSON", [&] { home.write(".claude/settings.json", "{\"statusLine\": "); }, {}, false},
      {"no statusLine",
       [&] { home.write(".claude/settings.json", "{\"model\": \"opus\"}"); },
       {"✓ settings.json: " + settings(), "✗ statusLine: not set in " + settings(), "  fix: run vexel init"},
       false},
      {"not a command",
       [&] { home.write(".claude/settings.json", R"({"statusLine": {"type": "static", "text": "hi"}})"); },
       {"✓ settings.json: " + settings(), "✗ statusLine: not of type \"command\" with a command",
        "  fix: run vexel init --force"},
       false},
      {"a missing program",
       [&] { wire(platform::shell_command(bin.path() / "gone" / "vexel")); },
       {"✓ settings.json: " + settings(),
        "✗ statusLine: " + platform::path_to_utf8(bin.path() / "gone" / "vexel") + " does not exist",
        "  fix: run vexel init --force"},
       false},
      {"another program",
       [&] {
         test::write_stand_in_vexel(vexel, "starship 1.20.0\n");
         wire(platform::shell_command(vexel));
       },
       {"✓ settings.json: " + settings(), "✗ statusLine: " + shown + " is not a vexel",
        "  fix: run vexel init --force"},
       false},
      {"another version",
       [&] {
         test::write_stand_in_vexel(vexel, "vexel 0.9.0\n");
         wire(platform::shell_command(vexel));
       },
       {"✓ settings.json: " + settings(), "! statusLine: " + shown + " is vexel 0.9.0, this is vexel " + v,
        "  fix: run vexel init --force from the vexel you mean to use"},
       true},
      {"a bare name found on PATH",
       [&] {
         test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
         wire("vexel");
       },
       {"✓ settings.json: " + settings(), "✓ statusLine: " + shown + " is this vexel " + v},
       true},
      {"Node on every refresh",
       [&] { wire("npx -y @vexel-placeholder/vexel"); },
       {"✓ settings.json: " + settings(),
        "! statusLine: npx starts Node on every refresh, which costs 0.7 to 2 s each (up to 10 s on Windows)",
        "  fix: run vexel init --force from an installed vexel to wire its executable itself"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.path() / ".claude");
    fs::remove(vexel);
    c.arrange();
    Outcome outcome = run();
    EXPECT_EQ(outcome.healthy, c.healthy);
    ASSERT_GE(outcome.lines.size(), 3u);
    Lines middle(outcome.lines.begin() + 1, outcome.lines.end() - 1);
    if (c.name == "not JSON") {
      ASSERT_EQ(middle.size(), 2u);
      EXPECT_TRUE(middle[0].starts_with("✗ settings.json: Could not parse " + settings() + ": ")) << middle[0];
      EXPECT_EQ(middle[1], "  fix: mend the file, or move it away and run vexel init");
    } else {
      EXPECT_EQ(middle, c.expected);
    }
    EXPECT_TRUE(outcome.lines.back().starts_with("✓ configuration: ")) << outcome.lines.back();
  }
}

// The configuration a render would use: found or not, loading or not,
// showing a line or not, and what its tokens need.
TEST_F(Doctor, FindsEachFaultOfTheConfiguration) {
  test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
  wire(platform::shell_command(vexel));
  const std::string global = platform::path_to_utf8(home.path() / ".config" / "vexel.toml");
  const std::string local = platform::path_to_utf8(work.path() / "starship.toml");
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Lines expected;  // the report's lines after the statusLine's
    bool healthy;
  };
  const Case cases[] = {
      {"none",
       [] {},
       {"✗ configuration: none found from " + platform::path_to_utf8(work.path()) + " or in the home folder's .config",
        "  fix: run vexel init, or vexel preset --list to pick a preset"},
       false},
      {"malformed, found from the working folder first",
       [&] {
         configure("lines = [\"$vexel.model\"]\n");
         work.write("starship.toml", "[vexel]\nlines = [\n");
       },
       {},
       false},
      {"named with --config",
       [&] {
         configure("lines = [\"$vexel.model\"]\n");
         config_path = work.write("elsewhere.toml", "[vexel]\nlines = [\"$vexel.cost\"]\n");
       },
       {"✓ configuration: " + platform::path_to_utf8(work.path() / "elsewhere.toml")},
       true},
      {"no line",
       [&] { configure("[model]\nstyle = \"bold\"\n"); },
       {"✓ configuration: " + global + " (vexel.toml)",
        "✗ configuration: " + global + " has neither lines nor format: no line shows",
        "  fix: add lines = [...] to its [vexel] table, or start from vexel preset --list"},
       false},
      {"passthrough without starship",
       [&] { configure("format = \"$vexel.model $git_branch$line_break$starship_prompt\"\n"); },
       {"✓ configuration: " + global + " (vexel.toml)",
        "✗ starship: not on PATH, and $git_branch, $starship_prompt need it",
        "  fix: install starship, or take those tokens out of the configuration"},
       false},
      {"account without credentials",
       [&] { configure("lines = [\"$vexel.account $vexel.usage_limits\"]\n"); },
       {"✓ configuration: " + global + " (vexel.toml)"},
       false},
      {"usage without credentials",
       [&] { configure("lines = [\"$vexel.usage_limits\"]\n"); },
       {"✓ configuration: " + global + " (vexel.toml)"},
       true},
      {"account with credentials",
       [&] {
         configure("lines = [\"$vexel.account\"]\n");
         home.write(".claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"sk-ant-oat01-secret"}})");
       },
       {"✓ configuration: " + global + " (vexel.toml)", "✓ credentials: readable, for $vexel.account",
        "✓ profile cache: empty: the next render asks the service"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.path() / ".config");
    fs::remove(home.path() / ".claude" / ".credentials.json");
    fs::remove(work.path() / "starship.toml");
    config_path.reset();
    c.arrange();
    Outcome outcome = run();
    EXPECT_EQ(outcome.healthy, c.healthy);
    ASSERT_GE(outcome.lines.size(), 4u);
    Lines after(outcome.lines.begin() + 3, outcome.lines.end());
    for (const std::string& line : outcome.lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    if (c.name.starts_with("malformed")) {
      ASSERT_EQ(after.size(), 2u);
      EXPECT_TRUE(after[0].starts_with("✗ configuration: malformed TOML in " + local + ": ")) << after[0];
      EXPECT_NE(after[0].find("at line 2, column "), std::string::npos) << "where the error is: " << after[0];
      EXPECT_EQ(after[1], "  fix: mend the file where the error says");
    } else if (c.name.ends_with("without credentials")) {
      ASSERT_EQ(after.size(), 3u);
      EXPECT_EQ(after[0], c.expected[0]);
      EXPECT_TRUE(after[1].starts_with(c.healthy ? "! credentials: " : "✗ credentials: ")) << after[1];
      EXPECT_EQ(after[2], "  fix: sign in to Claude Code (/login)");
    } else {
      EXPECT_EQ(after, c.expected);
    }
  }
}

TEST_F(Doctor, StarshipOnPathAnswersThePassthroughTokens) {
  test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
  wire(platform::shell_command(vexel));
  configure("lines = [\"$git_branch\"]\n");
  test::StandInStarship starship;
  ScopedEnv with_starship("PATH", starship.path_with_starship());
  Outcome outcome = run();
  EXPECT_TRUE(outcome.healthy);
  ASSERT_EQ(outcome.lines.size(), 5u);
  EXPECT_TRUE(outcome.lines[4].starts_with("✓ starship: ")) << outcome.lines[4];
  EXPECT_TRUE(outcome.lines[4].ends_with(" answers $git_branch")) << outcome.lines[4];
}

// A laid-out configuration gets a line for the width it fits to and its
// source; one that is not laid out gets none.
TEST_F(Doctor, SaysWhichWidthALaidOutConfigurationFitsTo) {
  test::write_stand_in_vexel(vexel, "vexel " + v + "\n");
  wire(platform::shell_command(vexel));
  struct Case {
    std::string toml;
    std::optional<std::string> columns;
    std::optional<std::string> expected;  // the width line, after the configuration's
    bool healthy = true;
  };
  const Case cases[] = {
      {"lines = [\"$vexel.model\"]\n", "80", std::nullopt},
      {"lines = [\"$vexel.model$vexel.sep$vexel.cost\"]\n", "80", "✓ width: 77 cells (COLUMNS 80 less a margin of 3)"},
      {"[vexel]\nlines = [\"$vexel.model\"]\n[vexel.layout]\nwidth = 50\nmargin = 0\n", "80",
       "✓ width: 50 cells ([vexel.layout] width 50 less a margin of 0)"},
      {"lines = [\"$vexel.model$vexel.sep$vexel.cost\"]\n", std::nullopt,
       "✓ width: unknown (COLUMNS is not set): lines are not fitted here; Claude Code sets COLUMNS when it runs the "
       "status line"},
      {"lines = [\"$vexel.model$vexel.sep$vexel.cost\"]\n", "wide",
       "! width: unknown (COLUMNS is not a whole number from 1 to 10000): lines are not fitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml + " COLUMNS=" + c.columns.value_or("(unset)"));
    configure(c.toml);
    ScopedEnv columns("COLUMNS", c.columns);
    Outcome outcome = run();
    EXPECT_EQ(outcome.healthy, c.healthy);
    ASSERT_GE(outcome.lines.size(), 4u);
    if (!c.expected) {
      EXPECT_EQ(outcome.lines.size(), 4u);
      continue;
    }
    ASSERT_GE(outcome.lines.size(), 5u);
    EXPECT_EQ(outcome.lines[4], *c.expected);
  }
}

// The answers every session of the login shares: fresh, stale, empty (those
// of another login do not count), or held back after a failed request.
TEST_F(Doctor, SaysHowTheAnswersTheSessionsShareStand) {
  set_up(R"("$vexel.usage_limits $vexel.account")");
  const fs::path folder = *platform::vexel_cache_folder();
  const std::string login = fingerprint_token("sk-ant-oat01-secret");
  const SharedAccountFiles usage = shared_account_files(folder, "usage-limits", login);
  const SharedAccountFiles profile = shared_account_files(folder, "account-profile", login);
  const std::uint64_t now = platform::now_epoch_seconds();
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Lines expected;  // the lines after the credentials'
  };
  const Case cases[] = {
      {"nothing yet, another login's answers",
       [&] {
         write_usage_cache_file(shared_account_files(folder, "usage-limits", "0123456789abcdef").cache, {}, 300,
                                "0123456789abcdef", now);
       },
       {"✓ usage cache: empty: the next render asks the service",
        "✓ profile cache: empty: the next render asks the service"}},
      {"fresh and stale",
       [&] {
         write_usage_cache_file(usage.cache, {}, 300, login, now);
         write_profile_cache_file(profile.cache, {}, 60, login, now - 3600);
       },
       {"✓ usage cache: fresh", "✓ profile cache: stale: the next render asks the service"}},
      {"cooling down",
       [&] {
         write_usage_cache_file(usage.cache, {}, 60, login, now - 3600);
         FailureCooldown(usage.cooldown).start(now, 600);
         write_profile_cache_file(profile.cache, {}, 300, login, now);
       },
       {"! usage cache: stale, and the service is not asked for another ", "✓ profile cache: fresh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    c.arrange();
    Outcome outcome = run();
    EXPECT_TRUE(outcome.healthy);
    auto credentials = std::find(outcome.lines.begin(), outcome.lines.end(),
                                 "✓ credentials: readable, for $vexel.account, $vexel.usage_limits");
    ASSERT_NE(credentials, outcome.lines.end());
    Lines after(credentials + 1, outcome.lines.end());
    if (c.name == "cooling down") {
      ASSERT_EQ(after.size(), 3u);
      EXPECT_TRUE(after[0].starts_with(c.expected[0])) << after[0];
      EXPECT_TRUE(after[0].ends_with(" s after a failed request")) << after[0];
      EXPECT_EQ(after[1], "  fix: wait, or run vexel doctor --network to see what the service answers");
      EXPECT_EQ(after[2], c.expected[1]);
    } else {
      EXPECT_EQ(after, c.expected);
    }
  }
}

// --network: one usage request to the service VEXEL_API_BASE_URL names, and
// what to do when it fails. A failure fails the doctor only when the
// configuration's account module needs the service.
TEST_F(Doctor, NetworkAsksTheServiceOnce) {
  ScopedEnv tools("PATH", user_path);  // the server's tools, and curl
  test::HttpsServer server;
  ScopedEnv base("VEXEL_API_BASE_URL", server.base_url());
  ScopedEnv ca("SSL_CERT_FILE", platform::path_to_utf8(server.cert_file()));
  const std::string url = server.base_url() + "/api/oauth/usage";
  struct Case {
    std::string name;
    std::string lines;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string expected;  // the start of the report's network line
    std::optional<std::string> fix;
    bool healthy;
  };
  const Case cases[] = {
      {"an answer", R"("$vexel.model")", 200, {}, "✓ network: " + url + " answered in ", std::nullopt, true},
      {"a refused login",
       R"("$vexel.account")",
       401,
       {},
       "✗ network: " + url + ": API returned 401 Unauthorized",
       "sign in to Claude Code again (/login)",
       false},
      {"a busy service",
       R"("$vexel.usage_limits")",
       429,
       {{"Retry-After", "120"}},
       "! network: " + url + ": API returned 429 Too Many Requests",
       "wait 120 s, as the service asks",
       true},
  };
  network = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.lines);
    server.respond("/api/oauth/usage", c.status,
                   R"({"five_hour":{"utilization":37.4},"seven_day":{"utilization":12.6}})", {.headers = c.headers});
    const std::size_t before = server.requests().size();
    Outcome outcome = run();
    EXPECT_EQ(outcome.healthy, c.healthy);
    EXPECT_EQ(server.requests().size(), before + 1);
    const std::size_t at = c.fix ? outcome.lines.size() - 2 : outcome.lines.size() - 1;
    EXPECT_TRUE(outcome.lines[at].starts_with(c.expected)) << outcome.lines[at];
    if (c.fix) {
      EXPECT_EQ(outcome.lines.back(), "  fix: " + *c.fix);
    } else {
      EXPECT_TRUE(outcome.lines.back().ends_with(" ms (5-hour 37%, 7-day 13%)")) << outcome.lines.back();
    }
    for (const std::string& line : outcome.lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
  // Nothing of an answer is kept, and without --network nothing is asked.
  EXPECT_FALSE(fs::exists(*platform::vexel_cache_folder()));
  network = false;
  const std::size_t asked = server.requests().size();
  run();
  EXPECT_EQ(server.requests().size(), asked);
}

// The command itself: status 1 on a failure, the report on standard output,
// and nothing written anywhere.
TEST(DoctorProcess, ReportsOnStandardOutputAndChangesNothing) {
  TempDir home;
  test::RunResult result =
      test::run_vexel({.args = {"doctor"}, .env = {{"HOME", platform::path_to_utf8(home.path())}}, .cwd = home.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with("✓ vexel " + std::string(k_version) + "\n✗ settings.json: not found at "))
      << result.out;
  EXPECT_TRUE(fs::is_empty(home.path()));
}

}  // namespace
}  // namespace vexel
