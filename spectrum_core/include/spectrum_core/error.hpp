#pragma once
// The error of every fallible operation of the model library. Each variant carries the offending
// values; to_string builds the Chinese display text of all of them.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace spectrum_core {

struct FinalPeakOutOfRange {
  double final_peak_nm = 0;
  bool operator==(const FinalPeakOutOfRange&) const = default;
};

struct CurrentOutOfRange {
  double current_ma = 0;
  bool operator==(const CurrentOutOfRange&) const = default;
};

struct NonFiniteInput {
  std::string_view field;  // "final_peak_nm" or "current_ma", a literal
  double value = 0;
  bool operator==(const NonFiniteInput& other) const {
    // NaN is the usual payload, and two errors about the same NaN input are the same error.
    return field == other.field &&
           (value == other.value || (std::isnan(value) && std::isnan(other.value)));
  }
};

// The version 1 model knows one operating mode and one normalisation, so nothing returns these
// two yet; they complete the vocabulary for a request naming another one.
struct UnsupportedOperatingMode {
  bool operator==(const UnsupportedOperatingMode&) const = default;
};
struct UnsupportedNormalization {
  bool operator==(const UnsupportedNormalization&) const = default;
};

struct UnsupportedSampling {
  bool operator==(const UnsupportedSampling&) const = default;
};

struct InvalidTemplate {
  std::string message;
  bool operator==(const InvalidTemplate&) const = default;
};

struct NumericalFailure {
  std::string message;
  bool operator==(const NumericalFailure&) const = default;
};

using SpectrumError =
    std::variant<FinalPeakOutOfRange, CurrentOutOfRange, NonFiniteInput, UnsupportedOperatingMode,
                 UnsupportedNormalization, UnsupportedSampling, InvalidTemplate, NumericalFailure>;

// The display text, e.g. "电流 0.5 mA 超出合法范围 1–500 mA".
std::string to_string(const SpectrumError& error);

// The faults of a template and of the numerical steps, each with its text (built in error.cpp
// with every other text of the library). Indices are 0-based sample positions.
InvalidTemplate template_too_short();
InvalidTemplate template_length_mismatch();
InvalidTemplate template_wavelength_not_finite(std::size_t index, double wavelength_nm);
InvalidTemplate template_intensity_not_finite(std::size_t index, double intensity);
InvalidTemplate template_not_increasing(std::size_t index, double wavelength_nm);
NumericalFailure template_peak_not_positive();
NumericalFailure no_half_max_left_of_peak();
NumericalFailure no_half_max_right_of_peak();
NumericalFailure template_crossings_out_of_order();
NumericalFailure sampling_empty_or_mismatched();
NumericalFailure sampled_peak_not_finite();
NumericalFailure crossings_out_of_order();
NumericalFailure area_not_positive();
NumericalFailure centroid_not_finite();
NumericalFailure target_fwhm_not_positive(double target_fwhm_nm);
NumericalFailure template_fwhm_not_positive();
NumericalFailure generated_peak_not_positive();

}  // namespace spectrum_core
