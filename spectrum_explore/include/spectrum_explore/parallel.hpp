#pragma once
// Work spread over threads and handed back in index order, so what a caller writes does not
// depend on how many threads computed it.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace spectrum_explore {

// Shared with whoever watches or stops the work (another thread, a signal handler's flag).
struct Progress {
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  std::atomic<bool> cancel{false};
};

// The threads to use for `requested` (0: all the machine has).
inline unsigned thread_count(unsigned requested) {
  if (requested > 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

// Computes compute(i) for i in [0, count) on `threads` worker threads and calls deliver(i, result)
// on the calling thread in increasing i. Stops early when deliver returns false or
// progress->cancel is set; returns how many results were delivered (always a prefix). At most a
// window of results waits for delivery at any time, so memory stays bounded for any count.
template <class Result, class Compute, class Deliver>
std::size_t ordered_parallel(std::size_t count, unsigned threads, Compute compute, Deliver deliver,
                             Progress* progress = nullptr) {
  if (progress != nullptr) {
    progress->total = count;
    progress->done = 0;
  }
  const std::size_t window = 1024;
  std::vector<std::optional<Result>> slots(std::min(window, std::max<std::size_t>(count, 1)));
  std::mutex mutex;
  std::condition_variable result_ready;
  std::condition_variable slot_free;
  std::size_t next = 0;
  std::size_t delivered = 0;
  bool stop = false;

  const auto work = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        slot_free.wait(lock,
                       [&] { return stop || next >= count || next < delivered + slots.size(); });
        if (stop || next >= count) return;
        index = next++;
      }
      Result result = compute(index);
      {
        std::lock_guard lock(mutex);
        slots[index % slots.size()] = std::move(result);
      }
      result_ready.notify_one();
    }
  };
  std::vector<std::jthread> workers;
  const unsigned worker_count = std::max(1u, threads);
  for (unsigned t = 0; t < worker_count && t < count; ++t) workers.emplace_back(work);

  const auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    slot_free.notify_all();
  };
  for (std::size_t index = 0; index < count; ++index) {
    Result result;
    {
      std::unique_lock lock(mutex);
      auto& slot = slots[index % slots.size()];
      result_ready.wait(lock, [&] { return slot.has_value(); });
      result = std::move(*slot);
      slot.reset();
      delivered = index + 1;
    }
    slot_free.notify_all();
    const bool go_on = deliver(index, std::move(result));
    if (progress != nullptr) progress->done = index + 1;
    if (!go_on || (progress != nullptr && progress->cancel)) {
      finish();
      return index + 1;
    }
  }
  finish();
  return count;
}

}  // namespace spectrum_explore
