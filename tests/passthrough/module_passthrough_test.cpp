
/*
 * Checks passthrough tokens, which run starship module with a token name, found on PATH, and show
 * its output. render_passthrough starts the child in the session's directory with VEXEL_*
 * variables from passthrough_env and keeps each trimmed answer in a per-transcript cache file that
 * stays fresh for five seconds; a non-zero exit, a 2 s deadline or more than 64 KiB of output
 * gives nothing and a warning. The fixture puts the StandInStarship helper first on PATH, whose
 * recorded argv, cwd, environment, run count and pids the tests inspect. The process tests run the
 * vexel binary itself and check the printed lines, the cache files and that no child outlives a
 * render.
 */
#include "passthrough/module_passthrough.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "log.hpp"
#include "passthrough/output_cache.hpp"
#include "passthrough/starship_child.hpp"
#include "support/file_times.hpp"
#include "support/fixtures.hpp"
#include "support/process_watch.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

using test::set_modified;

// A session in a project folder, with the transcript in that folder, and a
// stand-in starship first on PATH.
class Passthrough : public ::testing::Test {
 protected:
  // Records each run (argv, cwd, environment, pids) and answers with the output, status and
  // behaviour each test sets.
  test::StandInStarship starship;
  // Members initialize in declaration order, so this must stay below starship, whose folder it
  // puts on PATH.
  test::ScopedEnv path{"PATH", starship.path_with_starship()};
  test::TempDir project;
  // Its folder receives the vexel cache folder and its stem abc names the cache files; it must
  // stay below project for the same reason.
  std::string transcript = (project.path() / "abc.jsonl").string();
  // A fresh capture per test, so an empty events() means nothing was logged during that test.
  log::Capture capture;

  // with_transcript false leaves no cache path, so every render runs starship.
  Context session(bool with_transcript = true) const {
    Context context;
    context.workspace.emplace().current_dir = project.path().string();
    if (with_transcript) context.transcript_path = transcript;
    return context;
  }
  // Where the cache keeps the answer for a token name: project/vexel/abc-starship- followed by the
  // name.
  std::filesystem::path cache_file(const std::string& name) const {
    return project.path() / "vexel" / ("abc-starship-" + name);
  }
};

// Each name, quotes, shell syntax, a leading dash and the empty string included, must reach the
// child as the single argument after module; no shell runs it, so no pwned file appears and
// nothing is logged.
TEST_F(Passthrough, PassesTheNameAsOneArgumentWhateverItHolds) {
  starship.set_output("out");
  const std::string names[] = {
      "git_branch", "a b", "it's \"quoted\"", "x;touch pwned", "$(touch pwned)", "`touch pwned`", "-h", ""};
  for (const std::string& name : names) {
    EXPECT_EQ(render_passthrough(name, session(false)), "out") << name;
    EXPECT_EQ(starship.argv(), (std::vector<std::string>{"module", name}));
  }
  EXPECT_FALSE(std::filesystem::exists(project.path() / "pwned"));
  EXPECT_TRUE(capture.events().empty());
}

TEST_F(Passthrough, StartsTheChildInTheSessionDirectory) {
  test::TempDir other;
  starship.set_output("x");
  Context both = session(false);
  both.cwd = other.path().string();
  render_passthrough("m", both);
  // workspace.current_dir wins over cwd, and VEXEL_CWD carries the same directory.
  EXPECT_EQ(starship.cwd(), project.path().string());
  EXPECT_EQ(starship.env()["VEXEL_CWD"], project.path().string());

  Context only_cwd;
  only_cwd.cwd = other.path().string();
  only_cwd.workspace.emplace().project_dir = project.path().string();
  render_passthrough("m", only_cwd);
  // Without current_dir, cwd is used; project_dir is not a fallback.
  EXPECT_EQ(starship.cwd(), other.path().string());
  EXPECT_TRUE(capture.events().empty());

  // With no directory at all the child inherits the test's working directory, compared
  // canonically, VEXEL_CWD is empty and a warning names the token.
  EXPECT_EQ(render_passthrough("git status", Context{}), "x");
  EXPECT_EQ(starship.cwd(), std::filesystem::canonical(std::filesystem::current_path()).string());
  EXPECT_EQ(starship.env()["VEXEL_CWD"], "");
  EXPECT_EQ(
      capture.messages(log::Level::warn),
      (std::vector<std::string>{"passthrough: no CWD available for `git status` — subprocess inherits vexel's cwd"}));
  EXPECT_EQ(capture.events()[0].target, "vexel::passthrough");
}

TEST_F(Passthrough, TellsTheChildAboutTheSession) {
  starship.set_output("x");
  Context full = session(false);
  full.model = Model{"claude-opus-4-1", "Opus"};
  full.cost.emplace().total_cost_usd = 0.0123;
  full.context_window.emplace().used_percentage = 42.0;
  full.context_window->remaining_percentage = 58.0;
  full.vim = Vim{"NORMAL"};
  full.agent = Agent{"reviewer"};
  full.session_id = "s-1";
  full.cwd = "/elsewhere";
  ASSERT_TRUE(render_passthrough("m", full));
  auto env = starship.env();
  // Numbers print as short decimals (42.0 as 42), and VEXEL_CWD is the session directory, not cwd.
  const std::map<std::string, std::string> expected = {
      {"VEXEL_MODEL", "Opus"},          {"VEXEL_MODEL_ID", "claude-opus-4-1"}, {"VEXEL_COST_USD", "0.0123"},
      {"VEXEL_CONTEXT_PCT", "42"},      {"VEXEL_CONTEXT_REMAINING_PCT", "58"}, {"VEXEL_VIM_MODE", "NORMAL"},
      {"VEXEL_AGENT_NAME", "reviewer"}, {"VEXEL_SESSION_ID", "s-1"},           {"VEXEL_CWD", project.path().string()},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(env[name], value) << name;
  EXPECT_TRUE(env.count("PATH"));  // the rest of the environment is inherited

  // Without the values every variable is still set, empty, replacing any inherited one.
  test::ScopedEnv inherited("VEXEL_MODEL", "stale");
  Context empty;
  empty.cwd = project.path().string();
  ASSERT_TRUE(render_passthrough("m", empty));
  env = starship.env();
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(env.count(name)) << name;
    // VEXEL_CWD is skipped because this context still has a cwd.
    if (name != "VEXEL_CWD") {
      EXPECT_EQ(env[name], "") << name;
    }
  }
}

// passthrough_env returns nine name and value pairs in a fixed order, so entries are read by
// index: 0 model name, 1 model id, 2 cost, 3 and 4 context used and remaining, 7 session id.
// Numbers never take exponent form and keep the shortest digits that read back as the same double.
TEST(PassthroughEnv, WritesNumbersAsPlainShortestDecimalsAndDropsNul) {
  const std::pair<double, std::string> numbers[] = {
      {12.0, "12"},
      {0.0123, "0.0123"},
      {1e-7, "0.0000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1000000000000000000000"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {100.0, "100"},
  };
  for (const auto& [value, text] : numbers) {
    Context context;
    context.cost.emplace().total_cost_usd = value;
    context.context_window.emplace().used_percentage = value;
    context.context_window->remaining_percentage = value;
    ChildEnv env = passthrough_env(context);
    ASSERT_EQ(env.size(), 9u);
    EXPECT_EQ(env[2], (std::pair<std::string, std::string>{"VEXEL_COST_USD", text}));
    EXPECT_EQ(env[3].second, text);
    EXPECT_EQ(env[4].second, text);
  }

  Context context;
  // Model takes the id first and the display name second; NUL bytes cannot go into an environment,
  // so they are dropped, leaving ab, x and s.
  context.model = Model{std::string("a\0b", 3), std::string("\0x\0", 3)};
  context.session_id = std::string("s\0", 2);
  ChildEnv env = passthrough_env(context);
  EXPECT_EQ(env[0], (std::pair<std::string, std::string>{"VEXEL_MODEL", "x"}));
  EXPECT_EQ(env[1], (std::pair<std::string, std::string>{"VEXEL_MODEL_ID", "ab"}));
  EXPECT_EQ(env[7], (std::pair<std::string, std::string>{"VEXEL_SESSION_ID", "s"}));
}

// The cache file is the transcript's folder, then vexel, then the transcript stem, -starship- and
// the name, with slashes and spaces in the name turned into underscores, so ../../etc stays one
// file name inside vexel. Only the last extension leaves the stem: t.x.jsonl gives t.x. An empty
// transcript, one without a file name such as /p/.., or a name holding NUL gives no path.
TEST(PassthroughCachePath, KeepsTheFileInsideTheVexelFolder) {
  struct Case {
    std::string name;
    std::string transcript;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"git_branch", "/p/proj/abc.jsonl", "/p/proj/vexel/abc-starship-git_branch"},
      {"a/b c", "/p/abc.jsonl", "/p/vexel/abc-starship-a_b_c"},
      {"../../etc", "/p/abc.jsonl", "/p/vexel/abc-starship-.._.._etc"},
      // A backslash is replaced where it is the system's separator (Windows).
      {"a\\b\tc", "/p/abc.jsonl",
       std::filesystem::path::preferred_separator == '\\' ? "/p/vexel/abc-starship-a_b\tc"
                                                          : "/p/vexel/abc-starship-a\\b\tc"},
      {"__starship_prompt__", "/p/t.x.jsonl", "/p/vexel/t.x-starship-__starship_prompt__"},
      {"m", "", std::nullopt},
      {"m", "/p/..", std::nullopt},
      {std::string("a\0b", 3), "/p/abc.jsonl", std::nullopt},
  };
  for (const auto& c : cases) {
    auto file = passthrough_cache_path(c.name, c.transcript);
    ASSERT_EQ(file.has_value(), c.file.has_value()) << c.name << " " << c.transcript;
    if (file) {
      EXPECT_EQ(*file, std::filesystem::path(*c.file));  // as paths: Windows joins with "\\"
    }
  }
}

TEST_F(Passthrough, CacheIsFreshForFiveSecondsByModificationTime) {
  // Creates the folder and file; the modification time is then set 100 s back so each read passes
  // its own now relative to it.
  write_passthrough_cache("git_branch", transcript, "main\n");
  auto file = cache_file("git_branch");
  const auto written = system_clock::now() - seconds(100);
  set_modified(file, written);
  struct Case {
    system_clock::duration age;
    bool hit;
  };
  // Fresh means an age from 0 up to but not including 5 s: 4999 ms hits, exactly 5 s misses, and a
  // time in the future misses.
  const Case cases[] = {
      {seconds(0), true},  {seconds(4), true},   {std::chrono::milliseconds(4999), true},
      {seconds(5), false}, {seconds(60), false}, {seconds(-1), false},  // a future time is a miss
  };
  for (const auto& c : cases) {
    auto cached = read_passthrough_cache("git_branch", transcript, written + c.age);
    EXPECT_EQ(cached.has_value(), c.hit) << c.age.count();
    if (cached) {
      EXPECT_EQ(*cached, "main\n");  // returned untrimmed
    }
  }

  test::TempDir other;
  // A cache holding a byte that is not valid UTF-8 reads as a miss, as does a missing file;
  // transcript t has no extension, so its stem is t.
  auto bad = other.write("vexel/t-starship-m", "\xff");
  set_modified(bad, written);
  EXPECT_FALSE(read_passthrough_cache("m", (other.path() / "t").string(), written));
  EXPECT_FALSE(read_passthrough_cache("absent", (other.path() / "t").string(), written));
}

TEST_F(Passthrough, AFreshCacheAnswersWithoutStartingStarship) {
  starship.set_output("new\n");
  auto file = project.write("vexel/abc-starship-git_branch", "cached");
  // The file was just written, so it is fresh and starship does not run.
  EXPECT_EQ(render_passthrough("git_branch", session()), "cached");
  EXPECT_EQ(starship.runs(), 0);

  // Thirty seconds old and thirty seconds ahead are both stale: starship runs and its trimmed
  // answer replaces the file, which is then rewritten for the next round.
  for (auto when : {system_clock::now() - seconds(30), system_clock::now() + seconds(30)}) {
    set_modified(file, when);
    EXPECT_EQ(render_passthrough("git_branch", session()), "new");
    EXPECT_EQ(test::read_text(file), "new");
    file = project.write("vexel/abc-starship-git_branch", "cached");
  }
  EXPECT_EQ(starship.runs(), 2);
}

// passthrough_output strips only trailing carriage returns and line feeds, keeping leading line
// ends and trailing spaces or tabs, replaces invalid bytes with U+FFFD, and gives nothing when no
// text remains.
TEST(PassthroughOutput, DecodesLossilyAndTrimsTrailingLineEnds) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"main\r\n\r\n", "main"},
      {"main\n\r\r", "main"},
      {"\n  lead\t trail \n", "\n  lead\t trail "},
      {"a\nb\n", "a\nb"},
      {"a\xff"
       "b\n",
       "a\xEF\xBF\xBD"
       "b"},
      {"\n\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(passthrough_output(raw), shown) << raw;
}

TEST_F(Passthrough, CachesWhatItShowsAndNeverAnEmptyAnswer) {
  // Colour codes pass through untouched, and the shown text, not the raw output, goes into the
  // cache.
  starship.set_output("\x1b[32mmain\xff\r\n");
  EXPECT_EQ(render_passthrough("git_branch", session()), "\x1b[32mmain\xEF\xBF\xBD");
  EXPECT_EQ(test::read_text(cache_file("git_branch")), "\x1b[32mmain\xEF\xBF\xBD");

  auto stale = project.write("vexel/abc-starship-git_branch", "old");
  const auto old_time = system_clock::now() - seconds(60);
  set_modified(stale, old_time);
  // An answer of line ends only shows nothing and leaves the stale file's content and time as they
  // were.
  starship.set_output("\n\n");
  EXPECT_EQ(render_passthrough("git_branch", session()), std::nullopt);
  EXPECT_EQ(test::read_text(stale), "old");
  EXPECT_EQ(test::modified(stale), old_time);
  EXPECT_TRUE(capture.events().empty());
}

TEST_F(Passthrough, NonZeroExitContributesNothing) {
  starship.set_output("text");
  // Exit status 1 discards the printed text: nothing shown, nothing cached, one warning.
  starship.set_status(1);
  EXPECT_EQ(render_passthrough("git_branch", session()), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(cache_file("git_branch")));
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{"passthrough: `starship module git_branch` exited with non-zero status"}));
  EXPECT_EQ(capture.events()[0].target, "vexel::passthrough");
}

using Behaviour = test::StandInStarship::Behaviour;

// A starship that is stuck, stopped or floods its output fails like one that
// exits with an error: nothing shown, nothing cached, the warning with the
// reason, and no process of its left running.
TEST_F(Passthrough, AStuckOrFloodingStarshipIsKilledAndShowsNothing) {
  starship.set_output("text");
  // stop never finishes and is killed at the 2 s deadline; endless and flood pass the 64 KiB cap;
  // the reason follows the usual warning.
  const std::pair<Behaviour, std::string> cases[] = {
      {Behaviour::stop, " (killed after 2 s without finishing)"},
      {Behaviour::endless, " (killed after printing more than 64 KiB)"},
      {Behaviour::flood, " (killed after printing more than 64 KiB)"},
  };
  for (const auto& [behaviour, detail] : cases) {
    // Cleared per case so each expects exactly one warning.
    capture.clear();
    starship.set_behaviour_for("git_branch", behaviour);
    EXPECT_EQ(render_passthrough("git_branch", session()), std::nullopt) << detail;
    EXPECT_EQ(
        capture.messages(log::Level::warn),
        std::vector<std::string>{"passthrough: `starship module git_branch` exited with non-zero status" + detail});
    EXPECT_FALSE(std::filesystem::exists(cache_file("git_branch")));
  }
  // One recorded pid per run, and each must have ended.
  EXPECT_EQ(starship.pids().size(), 3u);
  for (long pid : starship.pids()) EXPECT_TRUE(test::ends(pid)) << pid;
}

// A starship that ends but leaves a process holding its output open has
// answered: the answer is shown and cached at once, and the process is gone.
TEST_F(Passthrough, AProcessLeftHoldingTheOutputDelaysNothing) {
  starship.set_output("main\n");
  // background leaves a process holding the output open after starship exits; the render still
  // returns at once.
  starship.set_behaviour_for("git_branch", Behaviour::background);
  EXPECT_EQ(render_passthrough("git_branch", session()), "main");
  EXPECT_EQ(test::read_text(cache_file("git_branch")), "main");
  EXPECT_TRUE(capture.events().empty());
  // starship and the process it left behind, both gone after the render.
  ASSERT_EQ(starship.pids().size(), 2u);
  for (long pid : starship.pids()) EXPECT_TRUE(test::ends(pid)) << pid;
}

TEST_F(Passthrough, WithoutACachePathStarshipRunsEveryTime) {
  starship.set_output("x");
  // An absent transcript, an empty one and one naming a folder all give no cache path, so each of
  // the two renders runs starship: 3 × 2 = 6, and no vexel folder is made.
  for (auto transcript_path : {std::optional<std::string>{}, std::optional<std::string>{""},
                               std::optional<std::string>{(project.path() / "..").string()}}) {
    Context context = session(false);
    context.transcript_path = transcript_path;
    EXPECT_EQ(render_passthrough("m", context), "x");
    EXPECT_EQ(render_passthrough("m", context), "x");
  }
  EXPECT_EQ(starship.runs(), 6);
  EXPECT_FALSE(std::filesystem::exists(project.path() / "vexel"));
  EXPECT_FALSE(std::filesystem::exists(project.path().parent_path() / "vexel"));
}

TEST_F(Passthrough, UnwritableCacheStillAnswers) {
  // A file named vexel blocks the cache folder; the write fails without a log and the answer still
  // shows.
  project.write("vexel", "a file where the folder should be");
  starship.set_output("x");
  EXPECT_EQ(render_passthrough("m", session()), "x");
  EXPECT_TRUE(capture.events().empty());
}

TEST_F(Passthrough, MissingStarshipIsSilentlyNothing) {
  test::TempDir empty;
  // PATH without starship: the token is absent and nothing is logged or cached.
  test::ScopedEnv no_starship("PATH", empty.path().string());
  EXPECT_EQ(render_passthrough("git_branch", session()), std::nullopt);
  // A name holding NUL cannot become an argument; it also gives nothing, without a log.
  EXPECT_EQ(render_passthrough(std::string("a\0b", 3), session()), std::nullopt);
  EXPECT_TRUE(capture.events().empty());
  EXPECT_FALSE(std::filesystem::exists(project.path() / "vexel"));
}

// The binary, run as Claude Code runs it, with passthrough tokens in its configuration.
class PassthroughProcess : public Passthrough {
 protected:
  // std::map::emplace keeps an existing key, so a PATH passed by the caller wins over this
  // default.
  test::RunResult run(std::map<std::string, std::optional<std::string>> env = {}) {
    env.emplace("PATH", starship.path_with_starship());
    // HOME points at the project folder, where the tests write vexel.toml.
    env.emplace("HOME", project.path().string());
    // The project as current directory and the fixture's transcript, so cache files land in
    // project/vexel.
    std::string input = R"({"workspace": {"current_dir": )" + test::json_string(project.path().string()) +
                        R"(}, "transcript_path": )" + test::json_string(transcript) + "}";
    return test::run_vexel({.stdin_text = input, .env = env});
  }
};

TEST_F(PassthroughProcess, RendersStarshipAnswersAndServesRepeatsFromTheCache) {
  // Three lines: a module token inside text, the whole prompt, and a module that answers nothing,
  // whose line is left out of the output.
  project.write("vexel.toml", "lines = ['on $git_branch !', '$starship_prompt', '$nothing_here']");
  starship.set_output_for("git_branch", "main\n");
  // The prompt token's run is matched by its --status argument.
  starship.set_output_for("--status", "~/proj on main\n");
  test::RunResult first = run();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "on main !\n~/proj on main\n");
  EXPECT_EQ(first.err, "");
  // One run per token; the prompt's answer is cached under __starship_prompt__.
  EXPECT_EQ(starship.runs(), 3);
  EXPECT_EQ(test::read_text(cache_file("git_branch")), "main");
  EXPECT_EQ(test::read_text(cache_file("__starship_prompt__")), "~/proj on main");

  // Only the token that printed nothing asks starship again.
  EXPECT_EQ(run().out, first.out);
  // Empty answers are never cached, so only nothing_here runs again.
  EXPECT_EQ(starship.runs(), 4);
  EXPECT_EQ(starship.argv(), (std::vector<std::string>{"module", "nothing_here"}));
}

TEST_F(PassthroughProcess, FailingOrMissingStarshipLeavesTheRestOfTheLine) {
  project.write("vexel.toml", "lines = ['a $git_branch b', '$starship_prompt']");
  starship.set_output("text");
  starship.set_status(2);
  // NO_COLOR keeps colour codes out of the log lines the test searches.
  test::RunResult failed = run({{"VEXEL_LOG", "warn"}, {"NO_COLOR", "1"}});
  EXPECT_EQ(failed.status, 0);
  // A failed token leaves its surrounding text, hence two spaces; the prompt's line, having
  // nothing else, drops out.
  EXPECT_EQ(failed.out, "a  b\n");
  EXPECT_NE(failed.err.find(" WARN vexel::passthrough: passthrough: `starship module git_branch` exited with "
                            "non-zero status\n"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find(" WARN vexel::passthrough: starship prompt: subprocess exited with non-zero status\n"),
            std::string::npos);

  test::TempDir empty;
  // Missing starship stays silent even at warn level, with the same output.
  test::RunResult missing = run({{"PATH", empty.path().string()}, {"VEXEL_LOG", "warn"}});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "a  b\n");
  EXPECT_EQ(missing.err, "");
}

// A whole render with children that misbehave: the line comes out without
// their tokens, and no process they started is left running.
TEST_F(PassthroughProcess, ChildrenThatHangOrFloodAreLeftOutAndKilled) {
  project.write("vexel.toml", "lines = ['a $git_branch $directory b', '$starship_prompt']");
  starship.set_output("x\n");
  starship.set_output_for("directory", "~/proj\n");
  // git_branch hangs past the deadline, directory answers but leaves a process behind, and the
  // prompt floods.
  starship.set_behaviour_for("git_branch", Behaviour::sleep);
  starship.set_behaviour_for("directory", Behaviour::background);
  starship.set_behaviour_for("--status", Behaviour::flood);
  test::RunResult result = run({{"VEXEL_LOG", "warn"}, {"NO_COLOR", "1"}});
  EXPECT_EQ(result.status, 0);
  // Only directory's answer shows, and only it is cached.
  EXPECT_EQ(result.out, "a  ~/proj b\n");
  EXPECT_NE(result.err.find(" WARN vexel::passthrough: passthrough: `starship module git_branch` exited with "
                            "non-zero status (killed after 2 s without finishing)\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(" WARN vexel::passthrough: starship prompt: subprocess exited with non-zero status "
                            "(killed after printing more than 64 KiB)\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(cache_file("git_branch")));
  EXPECT_FALSE(std::filesystem::exists(cache_file("__starship_prompt__")));
  EXPECT_EQ(test::read_text(cache_file("directory")), "~/proj");
  EXPECT_EQ(starship.pids().size(), 5u);  // three runs, two sleepers
  for (long pid : starship.pids()) EXPECT_TRUE(test::ends(pid)) << pid;
}

// A host that ends vexel while starship hangs (Claude Code moving on to the
// next refresh) ends starship with it: in a group of its own it would not get
// the signal, and nobody would be left to enforce its deadline.
TEST_F(PassthroughProcess, AHostThatEndsVexelEndsItsChildren) {
  project.write("vexel.toml", "lines = ['$git_branch']");
  starship.set_behaviour_for("git_branch", Behaviour::sleep);
  // Plays the host: waits until starship and its sleeper have reported, then ends the process
  // starship.parent() names while run() blocks on the render.
  std::thread host([this] {
    // Once the stand-in and its sleeper have both said who they are.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (starship.pids().size() < 2 && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    test::end_as_a_host_would(starship.parent());
  });
  test::RunResult result = run();
  host.join();
  // vexel ends with the host's status, and neither child outlives it.
  EXPECT_EQ(result.status, test::k_status_ended_by_host);
  ASSERT_EQ(starship.pids().size(), 2u);
  for (long pid : starship.pids()) EXPECT_TRUE(test::ends(pid)) << pid;
}

}  // namespace
}  // namespace vexel
