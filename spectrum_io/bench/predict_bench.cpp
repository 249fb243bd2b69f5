// Time of one InGaN channel as the channel generation makes it: read and check the built-in
// baseline, prepare the template, build the model and predict; and of predict alone.

#include <benchmark/benchmark.h>

#include "spectrum_core/model.hpp"
#include "spectrum_core/template.hpp"
#include "spectrum_io/baseline.hpp"

namespace {

spectrum_core::SpectrumRequest request_465_60() {
  spectrum_core::SpectrumRequest request;
  request.final_peak_nm = 465.5;
  request.current_ma = 60;
  return request;
}

void BM_ChannelFromBaseline(benchmark::State& state) {
  const auto request = request_465_60();
  for (auto _ : state) {
    auto baseline =
        spectrum_io::BaselineSpectrum::from_json_str(spectrum_io::builtin_baseline_json());
    if (!baseline || !baseline->validate()) state.SkipWithError("built-in baseline rejected");
    auto prepared = spectrum_core::PreparedTemplate::prepare(baseline->to_template_data());
    if (!prepared) state.SkipWithError("template preparation failed");
    const spectrum_core::InGanBlueV1Model model(std::move(*prepared));
    auto result = model.predict(request);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ChannelFromBaseline);

void BM_PredictOnly(benchmark::State& state) {
  const auto baseline =
      spectrum_io::BaselineSpectrum::from_json_str(spectrum_io::builtin_baseline_json()).value();
  const spectrum_core::InGanBlueV1Model model(
      spectrum_core::PreparedTemplate::prepare(baseline.to_template_data()).value());
  const auto request = request_465_60();
  for (auto _ : state) {
    auto result = model.predict(request);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_PredictOnly);

}  // namespace
