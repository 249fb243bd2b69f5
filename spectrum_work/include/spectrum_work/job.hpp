#pragma once
// One piece of work on a thread of its own, with the Progress its watcher reads and cancels
// through. Whoever holds the Job owns the thread: when the Job goes, it cancels the work and waits
// for it, so no work outlives the state it reports to.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "spectrum_work/progress.hpp"

namespace spectrum_work {

class Job {
 public:
  Job() = default;
  // Runs work(progress) on a new thread. When the system refuses the thread, the error is
  // std::system_error, as from std::thread.
  template <class Work>
  static Job start(Work work) {
    Job job;
    job.progress_ = std::make_shared<Progress>();
    job.thread_ = std::jthread(
        [progress = job.progress_, work = std::move(work)]() mutable { work(*progress); });
    return job;
  }
  Job(Job&&) noexcept = default;
  Job& operator=(Job&& other) noexcept {
    if (this != &other) {
      stop();
      progress_ = std::move(other.progress_);
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  ~Job() { stop(); }

  bool started() const { return thread_.joinable(); }
  // Meaningful while started(); shared, so it stays valid while the thread runs.
  Progress& progress() const { return *progress_; }
  const std::shared_ptr<Progress>& shared_progress() const { return progress_; }
  void cancel() const {
    if (progress_) progress_->cancel = true;
  }
  // Waits for the work to end (without cancelling it).
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void stop() {
    cancel();
    join();
  }
  std::shared_ptr<Progress> progress_;
  std::jthread thread_;
};

// Runs work(progress) on its own thread while the calling thread calls watch(progress) about every
// `interval` (a progress bar); returns work's result as soon as it has finished.
template <class Work, class Watch>
auto run_watched(Progress& progress, Work work, Watch watch,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(100)) {
  std::optional<decltype(work(progress))> result;
  std::mutex mutex;
  std::condition_variable finished;
  std::jthread worker([&] {
    auto value = work(progress);
    std::lock_guard lock(mutex);
    result.emplace(std::move(value));
    finished.notify_one();
  });
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, interval, [&] { return result.has_value(); })) {
      lock.unlock();
      watch(progress);
      lock.lock();
    }
  }
  worker.join();
  return std::move(*result);
}

}  // namespace spectrum_work
