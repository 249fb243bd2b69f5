#include "spectrum_work/progress.hpp"

#include <algorithm>
#include <thread>

#include "spectrum_work/parallel.hpp"

namespace spectrum_work {

void Progress::start(std::size_t total_items, Clock::time_point now) {
  done = 0;
  total = total_items;
  started_ticks = now.time_since_epoch().count();
}

double Progress::share() const {
  const std::size_t all = total;
  return all == 0
             ? 0.0
             : static_cast<double>(std::min<std::size_t>(done, all)) / static_cast<double>(all);
}

std::optional<double> Progress::seconds_left(Clock::time_point now) const {
  const double finished = share();
  if (finished <= 0 || finished >= 1) return std::nullopt;
  const Clock::time_point started{Clock::duration(started_ticks.load())};
  const double elapsed = std::chrono::duration<double>(now - started).count();
  return elapsed * (1 - finished) / finished;
}

unsigned thread_count(unsigned requested) {
  if (requested > 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace spectrum_work
