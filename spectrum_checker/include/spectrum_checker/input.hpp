#pragma once
// The checker's input document and its resampling onto the standard grid.
//
// JSON form: {"spectrum": [numbers or nulls], "wavelengths": [numbers]}. The intensities are also
// accepted under "intensities" or "intensity" (one of the three names only); "wavelengths" is
// optional (absent, null or empty means an even spread over 380 to 780 nm). Other keys are ignored.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_checker/spectrum.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_checker {

struct SpectrumJson {
  std::vector<std::optional<double>> spectrum;     // relative intensities; nullopt for null
  std::optional<std::vector<double>> wavelengths;  // nm, one per intensity

  // Resamples onto the standard grid, zeroing and counting nulls and negatives. The error is the
  // complete message text (Chinese), to be wrapped by the caller.
  static std::expected<WhiteSpectrum, std::string> load(const SpectrumJson& input);
};

// The record from a parsed document; the error is the JSON reader's fault description.
std::expected<SpectrumJson, std::string> spectrum_json_from_json(
    const spectrum_text::JsonValue& value);

// parse_json followed by spectrum_json_from_json.
std::expected<SpectrumJson, std::string> parse_spectrum_json(std::string_view text);

}  // namespace spectrum_checker
