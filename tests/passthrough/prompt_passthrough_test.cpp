/*
 * Tests how render_starship_prompt runs starship, using a fixture that fixes PATH, the
 * temporary-files folder, HOME, STARSHIP_CONFIG and COLUMNS for each test, and records log events.
 * Each test then checks what the child received: its arguments, working folder, environment and
 * the configuration file named in STARSHIP_CONFIG. The configuration merges the user's file with
 * the character and line_break tables disabled, and is written to a fresh temporary file that is
 * removed after the run. When the context has a transcript path, the answer is cached under the
 * project folder. Failures give std::nullopt, and some of them log a warning.
 */
#include "passthrough/prompt_passthrough.hpp"

#include <gtest/gtest.h>

#include <set>

#include "log.hpp"
#include "platform/process.hpp"
#include "support/os.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

// A session in a project folder with a stand-in starship first on PATH, a
// private temporary-files folder, and no starship configuration of the user's.
class StarshipPrompt : public ::testing::Test {
 protected:
  // Members are built in declaration order, so starship must come before path (which calls
  // path_with_starship), tmp before tmpdir and home before home_env.
  test::StandInStarship starship;
  test::ScopedEnv path{"PATH", starship.path_with_starship()};
  test::TempDir tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  test::ScopedEnv tmp_windows{"TMP", tmp.path().string()};  // Windows' first choice
  test::TempDir home;
  test::ScopedEnv home_env{"HOME", home.path().string()};
  // With STARSHIP_CONFIG unset and HOME set to an empty folder, no user configuration is found, so
  // by default the child sees only k_only_disabled.
  test::ScopedEnv starship_config{"STARSHIP_CONFIG", std::nullopt};
  // Unset, so the width falls back to 80.
  test::ScopedEnv columns{"COLUMNS", std::nullopt};
  test::TempDir project;
  log::Capture capture;

  // The exact file the child gets when there is no usable user configuration: two tables separated
  // by a blank line, with no trailing newline.
  static constexpr const char* k_only_disabled = "[character]\ndisabled = true\n\n[line_break]\ndisabled = true";

  // The trailing newline is trimmed, so renders return "prompt".
  StarshipPrompt() { starship.set_output("prompt\n"); }

  Context session() const {
    Context context;
    // The transcript's stem, "abc", names the cache file, which becomes
    // vexel/abc-starship-__starship_prompt__ in the project folder.
    context.workspace.emplace().current_dir = project.path().string();
    context.transcript_path = (project.path() / "abc.jsonl").string();
    return context;
  }
  // Temporary configurations still in the temporary-files folder.
  int temp_configs_left() const {
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
      left += entry.path().filename().string().starts_with("vexel_starship_");
    return left;
  }
};

TEST_F(StarshipPrompt, RunsThePromptWithTheTerminalWidthAndItsOwnShell) {
  EXPECT_EQ(render_starship_prompt(session(), {}), "prompt");
  // Status 0 is passed, and the width is 80 because COLUMNS is unset.
  EXPECT_EQ(starship.argv(), (std::vector<std::string>{"prompt", "--status", "0", "--terminal-width", "80"}));
  EXPECT_EQ(starship.cwd(), project.path().string());
  auto env = starship.env();
  EXPECT_EQ(env["STARSHIP_SHELL"], "unknown");
  EXPECT_EQ(env["VEXEL_CWD"], project.path().string());
  // Set but empty when the context carries no model.
  EXPECT_EQ(env["VEXEL_MODEL"], "");
  EXPECT_TRUE(capture.events().empty());

  // The answer is cached; a second prompt within five seconds starts nothing.
  EXPECT_EQ(test::read_text(project.path() / "vexel/abc-starship-__starship_prompt__"), "prompt");
  starship.set_output("changed\n");
  // The cached text is returned even though starship's output changed, and starship ran only once.
  EXPECT_EQ(render_starship_prompt(session(), {}), "prompt");
  EXPECT_EQ(starship.runs(), 1);
}

TEST_F(StarshipPrompt, DisabledDoesNothingAtAll) {
  project.write("vexel/abc-starship-__starship_prompt__", "cached");
  VexelConfig config;
  // Disabled means even an existing cache file is ignored, and a context with no workspace gives
  // no warning, unlike the test at the end.
  config.starship_prompt = StarshipPromptConfig{true};
  EXPECT_EQ(render_starship_prompt(session(), config), std::nullopt);
  EXPECT_EQ(render_starship_prompt(Context{}, config), std::nullopt);
  EXPECT_EQ(starship.runs(), 0);
  EXPECT_TRUE(capture.events().empty());

  config.starship_prompt = StarshipPromptConfig{false};
  // Once enabled again, the planted cache file is served as it is.
  EXPECT_EQ(render_starship_prompt(session(), config), "cached");
}

TEST_F(StarshipPrompt, WidthComesFromColumnsAsAnUnsigned16BitNumber) {
  // Only an optional single leading plus followed by digits, with a value up to 65535, is
  // accepted. Leading zeros are allowed ("0000120" gives 120) and "0" stays 0. Blanks, a minus
  // sign, "++", a lone "+" and overflow all fall back to 80.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "80"}, {"", "80"},      {"abc", "80"},
      {"-5", "80"},         {"65536", "80"}, {"99999999999999999999999", "80"},
      {"+120", "120"},      {"0", "0"},      {"65535", "65535"},
      {"0000120", "120"},   {"++5", "80"},   {" 5", "80"},
      {"5 ", "80"},         {"\xff", "80"},  {"+", "80"},
  };
  Context no_cache = session();
  // Without a transcript path nothing is cached, so each loop pass runs starship again and argv
  // reflects that run's COLUMNS.
  no_cache.transcript_path.reset();
  for (const auto& [value, width] : cases) {
    test::ScopedEnv set_columns("COLUMNS", value);
    render_starship_prompt(no_cache, {});
    ASSERT_EQ(starship.argv().size(), 5u);
    EXPECT_EQ(starship.argv()[4], width) << value.value_or("(unset)");
  }
}

TEST_F(StarshipPrompt, PassesTheUsersConfigurationWithLineBreakAndCharacterDisabled) {
  // Each pair is the user's file and what the child receives. Comments are dropped, the user's
  // line_break disabled = false is forced to true, and tables come out in name order after
  // top-level keys. A user's character table keeps its other keys after disabled = true, and
  // unparsable input yields just the disabled tables.
  const std::pair<std::string, std::string> cases[] = {
      {"", k_only_disabled},
      {"not = [valid", k_only_disabled},
      {"\xff = 1", k_only_disabled},
      {"# comment\nformat = '$all'\n[line_break]\ndisabled = false\n[git_branch]\nsymbol = '🌱 '\n",
       "format = '$all'\n\n[character]\ndisabled = true\n\n[git_branch]\nsymbol = '🌱 '\n\n[line_break]\ndisabled = "
       "true"},
      {"[character]\nsuccess_symbol = '>'\n",
       "[character]\ndisabled = true\nsuccess_symbol = '>'\n\n[line_break]\n"
       "disabled = true"},
      // Values that are not tables are replaced, so the modules are disabled all the same.
      {"line_break = 'x'\ncharacter = [1, 2]\n", k_only_disabled},
      // Documents the TOML library cannot survive are not given to it.
      {[] {
         // One key of 100001 dotted parts, nested that deep.
         std::string key = "a";
         for (int i = 0; i < 100000; ++i) key += ".a";
         return key + " = 1";
       }(),
       k_only_disabled},
      {"format = '$all'\n\xC3\xA9 = 1\n", k_only_disabled},
  };
  Context no_cache = session();
  no_cache.transcript_path.reset();
  for (const auto& [user, passed] : cases) {
    auto file = home.write("custom.toml", user);
    test::ScopedEnv named("STARSHIP_CONFIG", file.string());
    EXPECT_EQ(render_starship_prompt(no_cache, {}), "prompt");
    EXPECT_EQ(starship.config(), passed) << user;
    // The temporary file is removed after each render.
    EXPECT_EQ(temp_configs_left(), 0);
  }
}

TEST_F(StarshipPrompt, FindsTheUsersConfigurationLikeStarship) {
  // Without STARSHIP_CONFIG, HOME/.config/starship.toml is read, and its content is followed by a
  // blank line and the disabled tables.
  home.write(".config/starship.toml", "format = 'home'\n");
  Context no_cache = session();
  no_cache.transcript_path.reset();

  render_starship_prompt(no_cache, {});
  EXPECT_EQ(starship.config(), std::string("format = 'home'\n\n") + k_only_disabled);

  {
    // A STARSHIP_CONFIG that names nothing readable is still the user's choice: HOME is not consulted.
    test::ScopedEnv named("STARSHIP_CONFIG", (home.path() / "missing.toml").string());
    render_starship_prompt(no_cache, {});
    EXPECT_EQ(starship.config(), k_only_disabled);
  }
  // Both an unset and an empty HOME mean that no user file is looked up.
  for (auto no_home : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    test::ScopedEnv unset_home("HOME", no_home);
    render_starship_prompt(no_cache, {});
    EXPECT_EQ(starship.config(), k_only_disabled);
  }
}

TEST_F(StarshipPrompt, TemporaryConfigurationIsUniqueAndRemovedWhateverHappens) {
  Context no_cache = session();
  no_cache.transcript_path.reset();

  std::set<std::string> names;
  for (int run = 0; run < 3; ++run) {
    render_starship_prompt(no_cache, {});
    // The child's STARSHIP_CONFIG names the temporary file inside TMPDIR.
    std::filesystem::path config = starship.env()["STARSHIP_CONFIG"];
    EXPECT_EQ(config.parent_path(), tmp.path());
    std::string name = config.filename().string();
    EXPECT_TRUE(name.starts_with("vexel_starship_") && name.ends_with(".toml")) << name;
    names.insert(name);
  }
  // Three runs gave three different names.
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(temp_configs_left(), 0);

  // A non-zero exit gives nothing and exactly one warning under the vexel::passthrough target, and
  // the cache folder is never created.
  starship.set_status(1);
  EXPECT_EQ(render_starship_prompt(session(), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{"starship prompt: subprocess exited with non-zero status"}));
  EXPECT_EQ(capture.events()[0].target, "vexel::passthrough");
  EXPECT_FALSE(std::filesystem::exists(project.path() / "vexel"));
  EXPECT_EQ(temp_configs_left(), 0);

  capture.clear();
  test::TempDir empty;
  // With starship absent from PATH, the render also gives nothing, but logs no warning.
  test::ScopedEnv no_starship("PATH", empty.path().string());
  EXPECT_EQ(render_starship_prompt(session(), {}), std::nullopt);
  EXPECT_TRUE(capture.events().empty());
  EXPECT_EQ(temp_configs_left(), 0);
}

// A prompt that floods its output is cut off like a module: nothing shown or
// cached, and its temporary configuration is still removed.
TEST_F(StarshipPrompt, AFloodingPromptShowsNothing) {
  // Flooding applies to the call whose arguments contain "--status", which is the prompt call; the
  // limit in the warning is 64 KiB.
  starship.set_behaviour_for("--status", test::StandInStarship::Behaviour::flood);
  EXPECT_EQ(render_starship_prompt(session(), {}), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{
                "starship prompt: subprocess exited with non-zero status (killed after printing more than 64 KiB)"}));
  EXPECT_FALSE(std::filesystem::exists(project.path() / "vexel"));
  EXPECT_EQ(temp_configs_left(), 0);
}

// The temporary folder is shared: links planted at names another process
// could foresee (its id and a counter) lead nowhere, and are left alone.
TEST_F(StarshipPrompt, NeverWritesThroughAnEntryPlantedInTheTemporaryFolder) {
  Context no_cache = session();
  no_cache.transcript_path.reset();
  auto victim = home.write("victim", "untouched");
  // The four links cover counters 0 to 3 under this process id, yet the render still gets a fresh
  // file and the victim stays unchanged.
  const std::string pid = std::to_string(platform::current_process_id());
  for (int counter = 0; counter < 4; ++counter) {
    // Skipped where symbolic links cannot be made.
    if (!test::make_symlink(victim, tmp.path() / ("vexel_starship_" + pid + "_" + std::to_string(counter) + ".toml")))
      GTEST_SKIP() << test::k_no_symlinks;
  }
  EXPECT_EQ(render_starship_prompt(no_cache, {}), "prompt");
  EXPECT_EQ(starship.config(), k_only_disabled);
  EXPECT_EQ(test::read_text(victim), "untouched");
  // The planted links are not deleted.
  EXPECT_EQ(temp_configs_left(), 4) << "the planted links, and nothing else";
}

TEST_F(StarshipPrompt, UnwritableTemporaryFileLeavesTheUsersConfiguration) {
  auto user = home.write("custom.toml", "format = 'mine'\n");
  test::ScopedEnv named("STARSHIP_CONFIG", user.string());
  // With both temporary-folder variables pointing at a missing folder, no merged file can be made,
  // so the child gets the user's own file, and character and line_break stay as the user set them.
  test::ScopedEnv missing_tmp("TMPDIR", (tmp.path() / "missing").string());
  test::ScopedEnv missing_tmp_windows("TMP", (tmp.path() / "missing").string());
  Context no_cache = session();
  no_cache.transcript_path.reset();
  EXPECT_EQ(render_starship_prompt(no_cache, {}), "prompt");
  EXPECT_EQ(starship.env()["STARSHIP_CONFIG"], user.string());
  EXPECT_EQ(starship.config(), "format = 'mine'\n");
}

TEST_F(StarshipPrompt, WithoutAWorkingDirectoryTheChildInheritsOurs) {
  // With no workspace, the child runs in the test's own working folder, compared in canonical
  // form, and one warning is logged.
  EXPECT_EQ(render_starship_prompt(Context{}, {}), "prompt");
  EXPECT_EQ(starship.cwd(), std::filesystem::canonical(std::filesystem::current_path()).string());
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{"starship_prompt: no CWD available — subprocess inherits vexel's cwd"}));
}

}  // namespace
}  // namespace vexel
