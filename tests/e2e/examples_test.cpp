// The configurations shipped in examples/ load, name only modules that exist,
// and render exactly what they are meant to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/account_profile.hpp"
#include "account/usage_cache.hpp"
#include "commands/presets.hpp"
#include "config/config.hpp"
#include "config/loader.hpp"
#include "modules/peak_usage.hpp"
#include "modules/registry.hpp"
#include "platform/path.hpp"
#include "render/line_layout.hpp"
#include "session/context.hpp"
#include "session/session_json.hpp"
#include "support/run_vexel.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"
#include "text/display_width.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;

fs::path examples_dir() { return platform::path_from_utf8(VEXEL_SOURCE_DIR) / "examples"; }

// The `$vexel.` tokens of a line template; a name ends at a blank, "$" or "[".
std::vector<std::string> native_tokens(const std::string& line) {
  std::vector<std::string> names;
  for (auto at = line.find("$vexel."); at != std::string::npos; at = line.find("$vexel.", at + 1)) {
    auto end = line.find_first_of(" \t$[", at + 1);
    names.push_back(line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
  }
  return names;
}

TEST(Examples, LoadInEitherFileRoleAndNameKnownModules) {
  for (const Preset& preset : presets()) {
    const std::string name = std::string(preset.name) + ".toml";
    SCOPED_TRACE(name);
    fs::path path = examples_dir() / name;
    // Shown with --config under their own names (a starship-style file), and
    // meant to be copied to ~/.config/vexel.toml as they are.
    auto as_starship = load_starship_config(path);
    auto as_dedicated = load_dedicated_config(path);
    ASSERT_TRUE(as_starship) << as_starship.error();
    ASSERT_TRUE(as_dedicated) << as_dedicated.error();
    ASSERT_TRUE(as_starship->lines);
    EXPECT_FALSE(as_starship->lines->empty());
    EXPECT_EQ(as_starship->lines, as_dedicated->lines);

    std::size_t tokens = 0;
    for (const std::string& line : *as_starship->lines) {
      for (const std::string& token : native_tokens(line)) {
        if (is_layout_token_name(token)) continue;
        ++tokens;
        EXPECT_NE(std::find(NATIVE_MODULE_NAMES.begin(), NATIVE_MODULE_NAMES.end(), token), NATIVE_MODULE_NAMES.end())
            << token;
      }
    }
    EXPECT_GT(tokens, 0u);
  }
}

TEST(Examples, SessionParses) {
  auto context = parse_session(test::read_text(examples_dir() / "session.json"));
  ASSERT_TRUE(context) << context.error();
  EXPECT_TRUE(context->model);
  // The documented commands render on it: without a transcript, nothing is
  // ever cached or written beside a made-up path.
  EXPECT_FALSE(context->transcript_path);
}

// Each example rendered by the binary on examples/session.json, with the
// session's folders moved into a scratch folder and an account service that
// refuses every connection.
class ExampleRender : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  fs::path m_home = m_dir.path() / "home";
  fs::path m_project = m_dir.path() / "projects/myproject";
  std::string m_transcript = (m_home / ".claude/projects/myproject/transcript.jsonl").string();

  void SetUp() override { fs::create_directories(m_project); }

  // The example session, changed by `patch` (a JSON merge patch).
  std::string session(const nlohmann::json& patch = nlohmann::json::object()) const {
    auto json = nlohmann::json::parse(test::read_text(examples_dir() / "session.json"));
    json["cwd"] = m_project.string();
    json["workspace"]["current_dir"] = m_project.string();
    json["workspace"]["project_dir"] = m_project.string();
    json["transcript_path"] = m_transcript;
    json.merge_patch(patch);
    return json.dump();
  }

  test::RunResult render(const char* example, std::map<std::string, std::optional<std::string>> env = {},
                         const nlohmann::json& patch = nlohmann::json::object()) const {
    env.emplace("HOME", m_home.string());
    env.emplace("VEXEL_API_BASE_URL", "https://127.0.0.1:1");
    env.emplace("COLUMNS", std::nullopt);  // the width is unknown unless a case says otherwise
    return test::run_vexel({.args = {"--config", (examples_dir() / example).string()},
                            .stdin_text = session(patch),
                            .env = std::move(env)});
  }
};

// Each example shows the session byte for byte as it is meant to.
TEST_F(ExampleRender, ShowsTheSessionAsMeant) {
  struct Case {
    const char* example;
    std::string out;
  };
  const Case cases[] = {
      {"minimal.toml", "Sonnet ████░░░░░░ 42% $1.28\n"},
      {"everyday.toml",
       "\x1b[1;34mSonnet\x1b[0m\x1b[2m | \x1b[0m\x1b[32m$1.28\x1b[0m\x1b[2m | \x1b[0m\x1b[36m████░░░░░░ 42%\x1b[0m\n"
       "\x1b[2m12m34s\x1b[0m\x1b[2m · \x1b[0m\x1b[2m42%(84k/200k)\x1b[0m\x1b[2m · \x1b[0m\x1b[33mhigh\x1b[0m\n"},
      {"plain.toml",
       "\x1b[1;34mSonnet\x1b[0m\x1b[2m | \x1b[0m\x1b[32m$1.28\x1b[0m\x1b[2m | \x1b[0m\x1b[36m####...... 42%\x1b[0m\n"
       "\x1b[2m12m34s\x1b[0m\x1b[2m - \x1b[0m\x1b[2m42%(84k/200k)\x1b[0m\x1b[2m - \x1b[0m\x1b[33mhigh\x1b[0m\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    auto result = render(c.example);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
  }
}

// One piece of a rendered line: the colours its escape sequence sets, and its text.
struct Piece {
  std::optional<int> fg, bg;  // 0-255; the eight basic colours as 0-7
  std::string text;
};

std::vector<Piece> pieces(const std::string& line) {
  std::vector<Piece> result;
  for (std::size_t at = line.find("\x1b["); at != std::string::npos;) {
    std::size_t end = line.find('m', at);
    std::size_t next = line.find("\x1b[", end);
    Piece piece;
    piece.text = line.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    std::vector<int> codes;
    for (std::size_t p = at + 2; p < end;) {
      std::size_t q = std::min(line.find(';', p), end);
      codes.push_back(std::stoi(line.substr(p, q - p)));
      p = q + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] >= 30 && codes[i] <= 37) piece.fg = codes[i] - 30;
      if (codes[i] >= 40 && codes[i] <= 47) piece.bg = codes[i] - 40;
      if ((codes[i] == 38 || codes[i] == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
        (codes[i] == 38 ? piece.fg : piece.bg) = codes[i + 2];
        i += 2;
      }
    }
    if (!piece.text.empty()) result.push_back(piece);
    at = next;
  }
  return result;
}

// Every arrow takes the background of the segment before it as its colour, and
// the background of the one after it (none after the last), at every level of
// the threshold styles.
TEST_F(ExampleRender, PowerlineArrowsJoinTheirNeighboursColours) {
  const std::string arrow = "\uE0B0";
  auto result = render("powerline.toml");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "\x1b[1;44;30m Sonnet \x1b[0m\x1b[48;5;238;34m" + arrow +
                            "\x1b[0m\x1b[48;5;238;36m ████░░░░░░ 42% \x1b[0m" + "\x1b[48;5;236;38;5;238m" + arrow +
                            "\x1b[0m\x1b[48;5;236;32m $1.28 \x1b[0m\x1b[48;5;234;38;5;236m" + arrow +
                            "\x1b[0m\x1b[48;5;234;38;5;250m 12m34s \x1b[0m\x1b[38;5;234m" + arrow + "\x1b[0m\n");

  // A segment with nothing to show takes its arrow with it.
  const struct {
    nlohmann::json patch;
    int arrows;
  } levels[] = {
      {nlohmann::json::object(), 4},
      {{{"cost", {{"total_cost_usd", 3.0}}}, {"context_window", {{"used_percentage", 70.0}}}}, 4},
      {{{"cost", {{"total_cost_usd", 9.0}}}, {"context_window", {{"used_percentage", 95.0}}}}, 4},
      {{{"context_window", nullptr}}, 4},
      {{{"context_window", nullptr}, {"cost", nullptr}}, 2},  // no cost, no duration
  };
  for (const auto& [patch, expected_arrows] : levels) {
    SCOPED_TRACE(patch.dump());
    std::string out = render("powerline.toml", {}, patch).out;
    ASSERT_FALSE(out.empty());
    std::vector<Piece> line = pieces(out.substr(0, out.size() - 1));
    int arrows = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i].text != arrow) {
        EXPECT_TRUE(line[i].bg) << "a segment without a background: " << line[i].text;
        continue;
      }
      ++arrows;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(line[i].fg, line[i - 1].bg) << "arrow " << arrows;
      EXPECT_EQ(line[i].bg, i + 1 < line.size() ? line[i + 1].bg : std::nullopt) << "arrow " << arrows;
    }
    EXPECT_EQ(arrows, expected_arrows);
    EXPECT_NE(line.back().text, "") << out;
  }
}

// Starship answers the two starship modules, and fresh caches of one login
// answer the usage and account tokens. The caches leave the reset times
// unknown, so nothing in the line depends on the clock except the peak-hours
// marker, which shows only on weekdays during US working hours.
TEST_F(ExampleRender, Full) {
  test::StandInStarship starship;
  starship.set_output_for("directory", "\x1b[1;36m~/projects/myproject\x1b[0m\n");
  starship.set_output_for("git_branch", "on \x1b[1;35mmain\x1b[0m\n");

  const std::string token = "sk-ant-oat01-example";
  m_dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":")" + token + R"("}})");
  constexpr std::uint64_t k_year_2100 = 4102444800;  // written at the epoch, fresh until then
  UsageLimitsData usage;
  usage.five_hour_pct = 37.4;
  usage.seven_day_pct = 62.0;
  usage.seven_day_opus_pct = 12.0;
  usage.seven_day_sonnet_pct = 33.0;
  write_usage_cache(m_transcript, usage, k_year_2100, fingerprint_token(token), 0);
  AccountProfile profile;
  profile.organization_name = "Acme Corporation";
  profile.account_display_name = "Jo";
  write_profile_cache(m_transcript, profile, k_year_2100, fingerprint_token(token), 0);

  auto result = render("full.toml", {{"PATH", starship.path_with_starship()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string lines =
      "\x1b[1;36m~/projects/myproject\x1b[0m on \x1b[1;35mmain\x1b[0m\x1b[2m | \x1b[0m\x1b[1;36mSonnet\x1b[0m "
      "\x1b[33mhigh\x1b[0m \x1b[34m[INSERT]\x1b[0m\n"
      "\x1b[32m█████░░░░░░░ 42%\x1b[0m \x1b[2m42%(84k/200k)\x1b[0m\x1b[2m | \x1b[0m\x1b[32m$1.28\x1b[0m "
      "\x1b[2m12m34s\x1b[0m\x1b[2m | \x1b[0m\x1b[32m+184\x1b[0m \x1b[31m-37\x1b[0m\n"
      "\x1b[36m5h 37% (?, pace ?) | 7d 62% (resets ?) | opus 12% | sonnet 33%\x1b[0m\x1b[2m | \x1b[0m"
      "\x1b[2m@ work\x1b[0m";
  // The marker the example shows in peak hours (here a Wednesday, 10:30 in California).
  auto config = load_starship_config(examples_dir() / "full.toml");
  ASSERT_TRUE(config) << config.error();
  const std::string peak = render_peak_usage_at(*config, 1736965800).value_or("(none)");
  EXPECT_EQ(peak, "\x1b[1;33m⏰ Peak\x1b[0m");
  std::string out = result.out;
  if (out.ends_with(" " + peak + "\n")) out.erase(out.size() - peak.size() - 2, peak.size() + 1);
  EXPECT_EQ(out, lines + "\n");
  // The caches answered: no request was tried, so no failure was recorded.
  EXPECT_FALSE(fs::exists(m_home / ".claude/projects/myproject/vexel/transcript-usage-limits-fail"));
}

// What a row shows, escape sequences left out.
std::string visible(std::string_view row) {
  std::string text;
  TextUnits units(row);
  for (TextUnit unit; units.next(unit);)
    if (!unit.escape) text += unit.bytes;
  return text;
}

std::vector<std::string> rows_of(const std::string& out) {
  std::vector<std::string> rows;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(out.substr(start, end - start));
  return rows;
}

std::string_view trimmed(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Every preset on a full session (starship answering too) and on one with
// every optional member missing, at three terminal widths: each row fits, and
// no separator stands at a row's end, beside another or around an empty
// segment.
TEST_F(ExampleRender, PresetsShowNoOrphanSeparatorAtAnyWidth) {
  test::StandInStarship starship;
  starship.set_output_for("directory", "\x1b[1;36m~/projects/myproject\x1b[0m\n");
  starship.set_output_for("git_branch", "on \x1b[1;35mmain\x1b[0m\n");
  const nlohmann::json sparse = {{"cost", nullptr},
                                 {"context_window", nullptr},
                                 {"vim", nullptr},
                                 {"agent", nullptr},
                                 {"effort", nullptr},
                                 {"output_style", nullptr},
                                 {"exceeds_200k_tokens", nullptr},
                                 {"version", nullptr}};
  for (const Preset& preset : presets()) {
    const std::string file = std::string(preset.name) + ".toml";
    auto config = load_starship_config(examples_dir() / file);
    ASSERT_TRUE(config && config->sep) << file << " lays its lines out with $vexel.sep";
    std::vector<SeparatorKeys> looks{*config->sep};
    for (const auto& [name, keys] : config->sep->variants) looks.push_back(keys);
    for (bool full : {true, false}) {
      for (int columns : {40, 80, 200}) {
        SCOPED_TRACE(file + (full ? " full " : " sparse ") + std::to_string(columns));
        auto env = full ? std::map<std::string, std::optional<std::string>>{{"PATH", starship.path_with_starship()}}
                        : std::map<std::string, std::optional<std::string>>{};
        env["COLUMNS"] = std::to_string(columns);
        auto result = render(file.c_str(), env, full ? nlohmann::json::object() : sparse);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        std::vector<std::string> rows = rows_of(result.out);
        EXPECT_FALSE(rows.empty());
        for (const std::string& row : rows) {
          const std::string shown = visible(row);
          SCOPED_TRACE(shown);
          EXPECT_LE(display_width(shown), static_cast<std::size_t>(columns - 3));
          for (const SeparatorKeys& look : looks) {
            std::string text = look.text.value_or(*config->sep->text);
            bool at_edges = look.at_edges.value_or(config->sep->at_edges.value_or(false));
            std::string_view core = trimmed(text);
            if (core.empty()) {  // a blank: none at either end, none doubled
              EXPECT_EQ(trimmed(shown).size(), shown.size());
              EXPECT_EQ(shown.find(text + text), std::string::npos);
              continue;
            }
            std::string_view ends = trimmed(shown);
            EXPECT_FALSE(ends.starts_with(core));
            if (!at_edges) {
              EXPECT_FALSE(ends.ends_with(core));
            }
            // Between two separators there is always something to see.
            for (std::size_t at = shown.find(core); at != std::string::npos;) {
              std::size_t next = shown.find(core, at + core.size());
              if (next == std::string::npos) break;
              EXPECT_FALSE(trimmed(std::string_view(shown).substr(at + core.size(), next - at - core.size())).empty())
                  << "between bytes " << at << " and " << next;
              at = next;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexel
