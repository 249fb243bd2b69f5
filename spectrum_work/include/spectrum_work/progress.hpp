#pragma once
// How far some work has come, shared with whoever watches or stops it (another thread, a signal
// handler's flag, the window's frame).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace spectrum_work {

struct Progress {
  using Clock = std::chrono::steady_clock;

  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  // Set by the watcher; the work stops at its next item. Lock-free, so a signal handler may set it.
  std::atomic<bool> cancel{false};
  // When the current piece of work started, in Clock ticks.
  std::atomic<Clock::rep> started_ticks{0};

  // Starts counting `total` items from now.
  void start(std::size_t total_items, Clock::time_point now = Clock::now());
  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
  // The finished share, 0 to 1 (0 while the total is unknown).
  double share() const;
  // The time the rest will take at the pace so far; none before the first item or after the last.
  std::optional<double> seconds_left(Clock::time_point now = Clock::now()) const;
};

static_assert(std::atomic<bool>::is_always_lock_free, "cancel is set from signal handlers");

}  // namespace spectrum_work
