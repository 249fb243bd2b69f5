#include "tool/progress_bar.hpp"

#include <fmt/format.h>

#include "tool/process.hpp"

namespace lumora {

std::string progress_line(std::string_view label, std::size_t done, std::size_t total,
                          std::optional<double> seconds_left) {
  constexpr std::size_t width = 30;
  const std::size_t shown = std::min(done, total);
  const std::size_t filled = total == 0 ? 0 : shown * width / total;
  const double percent =
      total == 0 ? 0 : 100.0 * static_cast<double>(shown) / static_cast<double>(total);
  std::string line = fmt::format("{} [{}{}] {}/{} ({:.0f}%)", label, std::string(filled, '#'),
                                 std::string(width - filled, '-'), done, total, percent);
  if (seconds_left) line += fmt::format("  剩余 {:.1f} s", *seconds_left);
  return line;
}

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::string label)
    : stream_(stream), enabled_(enabled), label_(std::move(label)) {}

void ProgressBar::show(const spectrum_work::Progress& progress) {
  if (!enabled_ || progress.total == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  draw(progress);
}

void ProgressBar::finish(const spectrum_work::Progress& progress) {
  // Work that ended before the first drawing leaves no bar behind.
  if (!drawn_) return;
  draw(progress);
  write_text(stream_, "\n");
  std::fflush(stream_);
}

void ProgressBar::draw(const spectrum_work::Progress& progress) {
  // The spaces clear what a longer line before it left.
  write_text(
      stream_,
      "\r" + progress_line(label_, progress.done, progress.total, progress.seconds_left()) + "   ");
  std::fflush(stream_);
  drawn_ = true;
}

}  // namespace lumora
