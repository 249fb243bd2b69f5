#include "spectrum_core/template.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include "spectrum_core/interpolate.hpp"
#include "spectrum_core/metrics.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_core {

namespace {

template <class Fault>
std::unexpected<SpectrumError> fail(Fault fault) {
  return std::unexpected(SpectrumError{std::move(fault)});
}

}  // namespace

std::expected<void, SpectrumError> TemplateData::validate() const {
  if (wavelengths_nm.size() < 2) return fail(template_too_short());
  if (wavelengths_nm.size() != intensities.size()) return fail(template_length_mismatch());
  for (std::size_t i = 0; i < wavelengths_nm.size(); ++i) {
    if (!std::isfinite(wavelengths_nm[i])) {
      return fail(template_wavelength_not_finite(i, wavelengths_nm[i]));
    }
    if (!std::isfinite(intensities[i]))
      return fail(template_intensity_not_finite(i, intensities[i]));
    if (i >= 1 && !(wavelengths_nm[i] > wavelengths_nm[i - 1])) {
      return fail(template_not_increasing(i, wavelengths_nm[i]));
    }
  }
  return {};
}

std::expected<PreparedTemplate, SpectrumError> PreparedTemplate::prepare(const TemplateData& data) {
  if (auto valid = data.validate(); !valid) return std::unexpected(valid.error());

  // Instrument noise leaves slightly negative readings; they carry no light.
  std::vector<double> v = data.intensities;
  for (double& value : v) {
    if (!(std::isfinite(value) && value > 0)) value = +0.0;
  }

  std::size_t p = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] >= v[p]) p = i;
  }
  const double peak_value = v[p];
  if (!(peak_value > 0) || !std::isfinite(peak_value)) {
    return fail(template_peak_not_positive());
  }
  for (double& value : v) value /= peak_value;

  // The template is measured by the same half-maximum rule as a predicted spectrum.
  const std::vector<double>& w = data.wavelengths_nm;
  const std::optional<double> left = half_max_crossing(w, v, p, -1);
  if (!left) return fail(no_half_max_left_of_peak());
  const std::optional<double> right = half_max_crossing(w, v, p, +1);
  if (!right) return fail(no_half_max_right_of_peak());
  if (!std::isfinite(*left) || !std::isfinite(*right) || !(*right > *left)) {
    return fail(template_crossings_out_of_order());
  }

  return PreparedTemplate{
      .wavelengths_nm = w,
      .intensities = std::move(v),
      .peak_nm = w[p],
      .fwhm_nm = *right - *left,
  };
}

double PreparedTemplate::sample(double wavelength_nm) const {
  return linear(wavelengths_nm, intensities, wavelength_nm).value_or(0.0);
}

}  // namespace spectrum_core
