#include "spectrum_work/progress.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "spectrum_work/job.hpp"
#include "spectrum_work/parallel.hpp"

namespace spectrum_work {
namespace {

using namespace std::chrono_literals;

TEST(Progress, TimeLeftFollowsThePaceSoFar) {
  Progress progress;
  const auto t0 = Progress::Clock::time_point{} + 1h;
  progress.start(200, t0);
  EXPECT_EQ(progress.seconds_left(t0 + 10s), std::nullopt);  // nothing done: no pace yet
  progress.done = 50;
  EXPECT_DOUBLE_EQ(progress.share(), 0.25);
  // A quarter in 10 s: the other three quarters take 30 s.
  EXPECT_DOUBLE_EQ(*progress.seconds_left(t0 + 10s), 30.0);
  progress.done = 200;
  EXPECT_EQ(progress.seconds_left(t0 + 40s), std::nullopt);  // finished
}

TEST(Progress, ThreadCountTakesTheRequestOrTheMachine) {
  EXPECT_EQ(thread_count(3), 3u);
  EXPECT_GE(thread_count(0), 1u);
}

TEST(Job, GoingAwayCancelsAndWaitsForTheWork) {
  std::atomic<bool> saw_cancel{false};
  {
    Job job = Job::start([&](Progress& progress) {
      while (!progress.cancelled()) std::this_thread::sleep_for(1ms);
      saw_cancel = true;
    });
    EXPECT_TRUE(job.started());
  }
  EXPECT_TRUE(saw_cancel);  // set before the destructor returned
}

TEST(Job, MovedOntoARunningJobStopsTheOldOne) {
  std::atomic<int> stopped{0};
  const auto until_cancelled = [&](Progress& progress) {
    while (!progress.cancelled()) std::this_thread::sleep_for(1ms);
    ++stopped;
  };
  Job job = Job::start(until_cancelled);
  job = Job::start(until_cancelled);
  EXPECT_EQ(stopped, 1);
  job = Job{};
  EXPECT_EQ(stopped, 2);
}

TEST(RunWatched, WatchesWhileWorkingAndReturnsTheResult) {
  Progress progress;
  int watched = 0;
  const int result = run_watched(
      progress,
      [](Progress& p) {
        p.start(3);
        for (int i = 0; i < 3; ++i) {
          std::this_thread::sleep_for(5ms);
          ++p.done;
        }
        return 42;
      },
      [&](const Progress&) { ++watched; }, 1ms);
  EXPECT_EQ(result, 42);
  EXPECT_GT(watched, 0);
  EXPECT_EQ(progress.done, 3u);
}

}  // namespace
}  // namespace spectrum_work
