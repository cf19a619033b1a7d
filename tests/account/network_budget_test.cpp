#include "account/network_budget.hpp"

#include <gtest/gtest.h>

#include <future>

#include "log.hpp"

namespace vexel {
namespace {

using Result = tl::expected<int, std::string>;

TEST(FetchWithinBudget, ReturnsTheWorkersResult) {
  log::Capture capture;
  EXPECT_EQ(fetch_within_budget<int>("vexel.x", "vexel::modules", [] { return Result(42); }), 42);
  EXPECT_TRUE(capture.events().empty());

  EXPECT_EQ(fetch_within_budget<int>("vexel.x", "vexel::modules",
                                     [] { return Result(tl::unexpect, "API returned 401 Unauthorized"); }),
            std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::warn);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules");
  EXPECT_EQ(capture.events()[0].message, "vexel.x: API fetch failed: API returned 401 Unauthorized");
}

TEST(FetchWithinBudget, AbandonsAWorkerPastItsDeadlineAndDropsItsLateResult) {
  auto release = std::make_shared<std::promise<void>>();
  auto finished = std::make_shared<std::promise<void>>();
  auto done = finished->get_future();
  log::Capture capture;
  auto outcome = run_with_deadline<int>(
      [gate = release->get_future().share(), finished] {
        gate.wait();
        finished->set_value();
        return Result(7);
      },
      std::chrono::milliseconds(10));
  EXPECT_EQ(outcome, std::nullopt);
  // The worker goes on, delivers into a channel nobody reads, and ends cleanly.
  release->set_value();
  done.wait();

  EXPECT_EQ(fetch_within_budget<int>(
                "vexel.y", "vexel::modules::y",
                [] {
                  std::this_thread::sleep_for(std::chrono::seconds(1));
                  return Result(1);
                },
                std::chrono::milliseconds(5)),
            std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::warn), std::vector<std::string>{"vexel.y: API fetch timed out after 0s"});
}

TEST(FetchWithinBudget, AWorkerThatEndsWithoutAResultIsATimeOutAtOnce) {
  log::Capture capture;
  // A long deadline: the closed channel, not the clock, must end the wait.
  EXPECT_EQ(
      fetch_within_budget<int>(
          "vexel.z", "vexel::modules", []() -> Result { throw std::runtime_error("lost"); }, std::chrono::hours(1)),
      std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::warn), std::vector<std::string>{"vexel.z: API fetch timed out after 3600s"});
}

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The first fetch starts the render's network time; later ones get only what
// remains of it, and nothing once it is spent.
TEST(NetworkBudget, LaterFetchesWaitOnlyForWhatRemains) {
  const steady_clock::time_point start = steady_clock::time_point() + std::chrono::hours(1);
  steady_clock::time_point now = start;
  NetworkBudget budget(milliseconds(2000), [&] { return now; });
  EXPECT_EQ(budget.total(), milliseconds(2000));
  const std::pair<milliseconds, milliseconds> claims[] = {
      {milliseconds(300), milliseconds(2000)},  // the first claim starts it, whenever it comes
      {milliseconds(300), milliseconds(2000)}, {milliseconds(800), milliseconds(1500)},
      {milliseconds(2299), milliseconds(1)},   {milliseconds(2300), milliseconds(0)},
      {milliseconds(90000), milliseconds(0)},
  };
  for (const auto& [at, left] : claims) {
    now = start + at;
    EXPECT_EQ(budget.claim(), left) << at.count();
  }
}

// A fetch that gets only the end of the budget says so when it times out; one
// that gets nothing is never started.
TEST(FetchWithinBudget, ASharedBudgetShortensOrSkipsLaterFetches) {
  const steady_clock::time_point start = steady_clock::now();
  steady_clock::time_point now = start;
  NetworkBudget budget(milliseconds(2000), [&] { return now; });
  log::Capture capture;
  EXPECT_EQ(fetch_within_budget<int>(
                "vexel.a", "vexel::modules", [] { return Result(1); }, budget),
            1);

  now = start + milliseconds(1900);
  auto release = std::make_shared<std::promise<void>>();
  EXPECT_EQ(fetch_within_budget<int>(
                "vexel.b", "vexel::modules",
                [gate = release->get_future().share()] {
                  gate.wait();
                  return Result(2);
                },
                budget),
            std::nullopt);
  release->set_value();

  now = start + milliseconds(2000);
  bool started = false;
  EXPECT_EQ(fetch_within_budget<int>(
                "vexel.c", "vexel::modules",
                [&started] {
                  started = true;
                  return Result(3);
                },
                budget),
            std::nullopt);
  EXPECT_FALSE(started);
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{
                "vexel.b: API fetch timed out after 2s (waited the last 0.1s of this render's network time)",
                "vexel.c: API fetch timed out after 2s (not started: an earlier fetch used up this render's network "
                "time)"}));
}

}  // namespace
}  // namespace vexel
