// Time of one judgement as the pipeline runs it: a compact 401-point document through judge_text.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "spectrum_checker/checks.hpp"
#include "spectrum_checker/checks_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/json_write.hpp"

namespace {

// Builds a white of blue, green and red Gaussian bands, with one peak in each of the default
// search bands of JudgeConfig.
std::string white_document() {
  nlohmann::json spectrum = nlohmann::json::array();
  nlohmann::json wavelengths = nlohmann::json::array();
  for (int nm = spectrum_grid::first_nm; nm <= spectrum_grid::last_nm; ++nm) {
    // A band is 1 at its centre and about 0.61 one sigma away, so the factors below are the peak
    // heights.
    const auto band = [nm](double centre, double sigma) {
      const double x = (nm - centre) / sigma;
      return std::exp(-0.5 * x * x);
    };
    spectrum.push_back(band(450, 9) + 0.75 * band(532, 16) + 0.8 * band(631, 3));
    wavelengths.push_back(nm);
  }
  nlohmann::json doc;
  doc["spectrum"] = std::move(spectrum);
  doc["wavelengths"] = std::move(wavelengths);
  return spectrum_text::write_json(doc, spectrum_text::JsonStyle::Compact);
}

void BM_JudgeText(benchmark::State& state) {
  // Built before the loop, so only parsing, resampling and judging are timed.
  const std::string text = white_document();
  const spectrum_checker::JudgeConfig config;
  for (auto _ : state) {
    auto report = spectrum_checker::judge_text(text, config);
    // Keeps the optimiser from discarding the unused report and the work behind it.
    benchmark::DoNotOptimize(report);
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_JudgeText);

}  // namespace
