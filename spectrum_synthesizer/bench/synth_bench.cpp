#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "spectrum_grid/grid.hpp"
#include "spectrum_synthesizer/synth.hpp"

namespace {

using spectrum_grid::count;
using spectrum_synthesizer::Spectrum;

Spectrum bump(double peak_index, double width) {
  std::vector<double> values(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double d = (static_cast<double>(i) - peak_index) / width;
    values[i] = std::exp(-d * d);
  }
  return *Spectrum::from_values(std::move(values));
}

// The white of one evaluation: blue, green and red mixed and divided by the peak.
void BM_SynthesizeThreeSpectra(benchmark::State& state) {
  const std::vector<Spectrum> channels{bump(70, 12), bump(150, 18), bump(251, 4)};
  const spectrum_synthesizer::Coefficients shares{0.31, 0.27, 0.42, 0, 0, 0};
  for (auto _ : state) {
    auto white = spectrum_synthesizer::synthesize(channels, shares);
    benchmark::DoNotOptimize(white);
  }
}
BENCHMARK(BM_SynthesizeThreeSpectra);

}  // namespace

BENCHMARK_MAIN();
