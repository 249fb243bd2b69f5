#include "spectrum_core/template.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include "spectrum_core/interpolate.hpp"
#include "spectrum_core/metrics.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_core {

namespace {

std::unexpected<SpectrumError> invalid_template(std::string message) {
  return std::unexpected(SpectrumError{InvalidTemplate{std::move(message)}});
}

std::unexpected<SpectrumError> numerical_failure(const char* message) {
  return std::unexpected(SpectrumError{NumericalFailure{message}});
}

}  // namespace

std::expected<void, SpectrumError> TemplateData::validate() const {
  using spectrum_text::shortest;
  if (wavelengths_nm.size() < 2) return invalid_template("模板至少需要 2 个采样点");
  if (wavelengths_nm.size() != intensities.size()) {
    return invalid_template("波长与强度数组长度不一致");
  }
  for (std::size_t i = 0; i < wavelengths_nm.size(); ++i) {
    const std::string index = std::to_string(i);
    if (!std::isfinite(wavelengths_nm[i])) {
      return invalid_template("第 " + index + " 点波长 " + shortest(wavelengths_nm[i]) +
                              " 不是有限数");
    }
    if (!std::isfinite(intensities[i])) {
      return invalid_template("第 " + index + " 点强度 " + shortest(intensities[i]) +
                              " 不是有限数");
    }
    if (i >= 1 && !(wavelengths_nm[i] > wavelengths_nm[i - 1])) {
      return invalid_template("波长数组必须严格递增，第 " + index + " 点 " +
                              shortest(wavelengths_nm[i]) + " 未大于前一点");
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
    return numerical_failure("模板最大强度为 0 或非有限值，无法做峰值归一化");
  }
  for (double& value : v) value /= peak_value;

  // The template is measured by the same half-maximum rule as a predicted spectrum.
  const std::vector<double>& w = data.wavelengths_nm;
  const std::optional<double> left = half_max_crossing(w, v, p, -1);
  if (!left) return numerical_failure("无法在峰值左侧找到半高交点");
  const std::optional<double> right = half_max_crossing(w, v, p, +1);
  if (!right) return numerical_failure("无法在峰值右侧找到半高交点");
  if (!std::isfinite(*left) || !std::isfinite(*right) || !(*right > *left)) {
    return numerical_failure("半高交点顺序异常，无法计算实测 FWHM");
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
