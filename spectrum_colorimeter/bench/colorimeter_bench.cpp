#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "spectrum_colorimeter/channels.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_grid/grid.hpp"

namespace {

using spectrum_grid::count;

std::vector<double> gaussian(double centre_nm, double sigma_nm, double height) {
  std::vector<double> values(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double d = (spectrum_grid::nm_at(i) - centre_nm) / sigma_nm;
    values[i] = height * std::exp(-0.5 * d * d);
  }
  return values;
}

void BM_ComputeXyz(benchmark::State& state) {
  const auto white = gaussian(550, 80, 1);
  for (auto _ : state) {
    auto xyz = spectrum_colorimeter::compute_xyz(white);
    benchmark::DoNotOptimize(xyz);
  }
}
BENCHMARK(BM_ComputeXyz);

// One call as the pipeline makes it: three channels, three filters, a white, with the red
// channel's blue leak triggering the fourth point.
void BM_AnalyzeChannels(benchmark::State& state) {
  const auto blue = gaussian(450, 9, 3);
  const auto green = gaussian(530, 14, 2);
  auto red = gaussian(631, 2, 1);
  const auto leak = gaussian(450, 9, 0.2);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) red[i] += leak[i];
  const auto cf_r = gaussian(650, 60, 0.95);
  const auto cf_g = gaussian(530, 35, 0.85);
  const auto cf_b = gaussian(450, 35, 0.9);
  std::vector<double> white(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) white[i] = blue[i] + green[i] + red[i];
  for (auto _ : state) {
    auto report = spectrum_colorimeter::analyze_channels(blue, green, red, cf_r, cf_g, cf_b,
                                                         std::span<const double>(white));
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_AnalyzeChannels);

}  // namespace

BENCHMARK_MAIN();
