// Any text read as the model's baseline document. A document that passes the contract check
// goes on through template preparation and one prediction, which must answer with a spectrum or
// an error, never crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_core/error.hpp"
#include "spectrum_core/model.hpp"
#include "spectrum_core/template.hpp"
#include "spectrum_io/baseline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumora_fuzz::is_valid_utf8;
  using lumora_fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto baseline = spectrum_io::BaselineSpectrum::from_json_str(text);
  if (!baseline) {
    const auto message = spectrum_io::to_string(baseline.error());
    require(is_valid_utf8(message), "the reader's message is not UTF-8", message);
    return 0;
  }
  if (const auto valid = baseline->validate(); !valid) {
    const auto message = spectrum_io::to_string(valid.error());
    require(is_valid_utf8(message), "the contract message is not UTF-8", message);
    return 0;
  }
  auto prepared = spectrum_core::PreparedTemplate::prepare(baseline->to_template_data());
  if (!prepared) {
    const auto message = spectrum_core::to_string(prepared.error());
    require(is_valid_utf8(message), "the preparation message is not UTF-8", message);
    return 0;
  }
  const spectrum_core::InGanBlueV1Model model(std::move(*prepared));
  spectrum_core::SpectrumRequest request;
  request.final_peak_nm = 452.5;
  request.current_ma = 35;
  const auto result = model.predict(request);
  if (!result) {
    const auto message = spectrum_core::to_string(result.error());
    require(is_valid_utf8(message), "the model's message is not UTF-8", message);
  }
  return 0;
}
