#pragma once
// The one progress bar of the command-line programs: "扫描 [#####-----] 350/1000 (35%)  剩余 2.1 s"
// on standard error, redrawn in place at most ten times a second, only on a terminal.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "spectrum_work/progress.hpp"

namespace lumora {

class ProgressBar {
 public:
  // `enabled` false draws nothing (not a terminal, or asked to be quiet).
  ProgressBar(std::FILE* stream, bool enabled, std::string label);
  // Redraws the bar when a tenth of a second has passed since the last drawing.
  void show(const spectrum_work::Progress& progress);
  // Draws the final state and ends the line, if a bar was drawn before.
  void finish(const spectrum_work::Progress& progress);

 private:
  void draw(const spectrum_work::Progress& progress);
  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
  std::string label_;
  std::chrono::steady_clock::time_point last_{};
};

// The bar's text for `done` of `total`, with the time left when known.
std::string progress_line(std::string_view label, std::size_t done, std::size_t total,
                          std::optional<double> seconds_left);

}  // namespace lumora
