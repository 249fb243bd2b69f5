#pragma once
// The measured spectrum the InGaN model deforms: the neutral input TemplateData, checked, and the
// PreparedTemplate made from it (cleaned, peak-normalised, with its peak and measured width).

#include <expected>
#include <vector>

#include "spectrum_core/error.hpp"

namespace spectrum_core {

struct TemplateData {
  std::vector<double> wavelengths_nm;
  std::vector<double> intensities;

  // At least 2 points, equal lengths, finite values, strictly increasing wavelengths; the first
  // fault as InvalidTemplate.
  std::expected<void, SpectrumError> validate() const;

  bool operator==(const TemplateData&) const = default;
};

// Invariants: equal lengths of at least 2; finite values; strictly increasing wavelengths;
// intensities in [0, 1] with at least one exactly 1; fwhm_nm > 0.
struct PreparedTemplate {
  std::vector<double> wavelengths_nm;
  std::vector<double> intensities;  // negatives and non-finite values set to 0, max exactly 1
  double peak_nm = 0;               // wavelength of the maximum sample (last of equal maxima)
  double fwhm_nm = 0;               // between linearly interpolated half-maximum crossings

  // Validates (passing its InvalidTemplate on), then cleans, normalises and measures; the
  // measuring faults are NumericalFailure. The input is left untouched.
  static std::expected<PreparedTemplate, SpectrumError> prepare(const TemplateData& data);

  // Linear interpolation of the template at wavelength_nm; 0 outside its wavelength range, for a
  // non-finite argument and for a degenerate bracket.
  double sample(double wavelength_nm) const;

  bool operator==(const PreparedTemplate&) const = default;
};

}  // namespace spectrum_core
