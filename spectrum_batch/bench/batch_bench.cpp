// Spectra per second through the batch colorimeter: one CSV of 1 000 spectrum columns on a 1 nm
// grid (400 kB of numbers), read, put onto the grid, measured and written as the CSV report, on
// one and on two threads. Half the columns are named as filters, half as LEDs.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>

#include "spectrum_batch/batch.hpp"
#include "spectrum_batch/report.hpp"

namespace {

std::string thousand_columns() {
  constexpr int columns = 1000;
  std::string text = "wavelength_nm";
  for (int c = 0; c < columns; ++c)
    text += c % 2 == 0 ? fmt::format(",CF_{}", c) : fmt::format(",LED {}", c);
  text += '\n';
  for (int nm = 380; nm <= 780; ++nm) {
    text += std::to_string(nm);
    for (int c = 0; c < columns; ++c) {
      const double centre = 420 + 0.35 * c;
      const double width = c % 2 == 0 ? 45 : 10;
      const double value = std::exp(-std::pow((nm - centre) / width, 2)) * (c % 2 == 0 ? 0.9 : 1);
      text += fmt::format(",{:.6g}", value);
    }
    text += '\n';
  }
  return text;
}

void BM_ThousandColumnCsv(benchmark::State& state) {
  const std::vector<spectrum_batch::InputFile> files = {{"bench.csv", thousand_columns(), {}}};
  spectrum_batch::BatchOptions options;
  options.threads = static_cast<unsigned>(state.range(0));
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto report = spectrum_batch::run_batch(files, options);
    const std::string csv = spectrum_batch::csv_report(report);
    benchmark::DoNotOptimize(csv.data());
    rows = report.rows.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
  state.counters["spectra"] = static_cast<double>(rows);
}
BENCHMARK(BM_ThousandColumnCsv)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
