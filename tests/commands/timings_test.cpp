#include "commands/timings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/fixtures.hpp"
#include "support/run_vexel.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using std::chrono::microseconds;

TEST(TimingsReport, CostliestFirstWithTheTokenAsWrittenAndTheStartUpShare) {
  std::vector<TokenTiming> tokens{
      {"$vexel.model", microseconds(40), "native", "\x1b[1;34mOpus\x1b[0m"},
      {"$git_branch", microseconds(3500), "starship run", "main"},
      {"$vexel.usage_limits", microseconds(1250), "usage cache", std::string(60, 'x')},
  };
  // Rows come out by time, largest first, whatever order they went in. A start-up of 500 µs out of
  // a 5000 µs total gives the 10%. The 60-character output shows as its first 39 characters and an
  // ellipsis, and the model's colour codes are dropped.
  EXPECT_EQ(timings_report(tokens, microseconds(500), microseconds(5000), "/tmp/vexel.toml"),
            "vexel timings — using config: /tmp/vexel.toml\n"
            "\n"
            "Token                       Time  Source             Output\n"
            "$git_branch             3.500 ms  starship run       main\n"
            "$vexel.usage_limits     1.250 ms  usage cache        " +
                std::string(39, 'x') +
                "…\n"
                "$vexel.model            0.040 ms  native             Opus\n"
                "\n"
                "Total 5.000 ms, of which start-up (session and configuration) 0.500 ms (10%)");
}

// The report of a real render: one row per module token of every line, and
// token times that fit within the total.
TEST(TimingsCommand, MeasuresEveryModuleTokenOfARealRender) {
  test::TempDir dir;
  test::StandInStarship starship;
  starship.set_output("main");
  dir.write("vexel.toml", R"(lines = ["$vexel.model [|](red) $git_branch", "$vexel.cost $vexel.model"])");
  auto result = test::run_vexel({.args = {"timings", "--config", (dir.path() / "vexel.toml").string()},
                                 .stdin_text = R"({"model":{"display_name":"Opus"},"cost":{"total_cost_usd":1.5},)"
                                               R"("transcript_path":)" +
                                               test::json_string((dir.path() / "p/t.jsonl").string()) + "}",
                                 .env = {{"PATH", starship.path_with_starship()}, {"NO_COLOR", "1"}}});
  ASSERT_EQ(result.status, 0) << result.err;

  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> names;
  double sum = 0, total = -1;
  while (std::getline(lines, line)) {
    if (line.starts_with("$")) {
      std::istringstream fields(line);
      std::string name, unit;
      double time = 0;
      // Each row reads as name, time and unit; for example, "$git_branch 3.500 ms" gives 3.5 and
      // "ms".
      fields >> name >> time >> unit;
      names.push_back(name);
      sum += time;
      EXPECT_EQ(unit, "ms") << line;
      if (name == "$git_branch") {
        EXPECT_NE(line.find("starship run       main"), std::string::npos) << line;
      }
      if (name == "$vexel.cost") {
        EXPECT_NE(line.find("native"), std::string::npos) << line;
      }
    } else if (line.starts_with("Total ")) {
      // stod reads the leading number of "5.000 ms, of which …" and stops at the space.
      total = std::stod(line.substr(6));
    }
  }
  // Rows are ordered by measured time, which varies between runs, so the names are sorted before
  // comparing. $vexel.model appears twice because both configured lines use it.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"$git_branch", "$vexel.cost", "$vexel.model", "$vexel.model"}))
      << result.out;
  EXPECT_GT(total, 0) << result.out;
  // Each token's time is part of the total, so their sum cannot exceed it.
  EXPECT_LE(sum, total) << result.out;
}

TEST(TimingsCommand, AConfigThatCannotLoadEndsAsARenderDoes) {
  auto result = test::run_vexel({.args = {"timings", "--config", "/nonexistent/vexel.toml"}, .stdin_text = "{}"});
  // A config path that does not exist gives status 1, empty standard output and the load error on
  // standard error.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("vexel: failed to load config: "), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vexel
