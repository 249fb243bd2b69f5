#include "spectrum_core/metrics.hpp"

#include <cmath>

namespace spectrum_core {

namespace {

constexpr double half_max = 0.5;

std::unexpected<SpectrumError> numerical_failure(const char* message) {
  return std::unexpected(SpectrumError{NumericalFailure{message}});
}

}  // namespace

std::optional<double> half_max_crossing(std::span<const double> wavelengths,
                                        std::span<const double> intensities, std::size_t start,
                                        std::int32_t direction) {
  const auto& w = wavelengths;
  const auto& v = intensities;
  const std::size_t n = v.size();
  // Outside its contract (unequal lists, a start past the end) the search finds nothing rather
  // than reading beyond the lists.
  if (w.size() != n || start >= n) return std::nullopt;

  if (direction == -1) {
    for (std::size_t k = start; k >= 1; --k) {
      if ((v[k] - half_max) * (v[k - 1] - half_max) < 0) {
        return (w[k - 1] - w[k]) * ((half_max - v[k]) / (v[k - 1] - v[k])) + w[k];
      }
      if (k != start && v[k] == half_max) return w[k];
    }
    if (start != 0 && v[0] == half_max) return w[0];
    return std::nullopt;
  }
  if (direction == 1) {
    for (std::size_t k = start; k + 1 < n; ++k) {
      if ((v[k + 1] - half_max) * (v[k] - half_max) < 0) {
        return (w[k + 1] - w[k]) * ((half_max - v[k]) / (v[k + 1] - v[k])) + w[k];
      }
      if (k != start && v[k] == half_max) return w[k];
    }
    if (n - 1 != start && v[n - 1] == half_max) return w[n - 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::expected<SpectrumMetrics, SpectrumError> compute_metrics(double requested_final_peak_nm,
                                                              double target_fwhm_nm,
                                                              std::span<const double> wavelengths,
                                                              std::span<const double> intensities) {
  const auto& w = wavelengths;
  const auto& v = intensities;
  const std::size_t n = v.size();
  if (w.size() != n || n < 2) {
    return numerical_failure("光谱采样数组为空或长度不一致，无法计算指标");
  }

  std::size_t g = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (v[i] >= v[g]) g = i;
  }
  const double sampled_peak_nm = w[g];
  if (!std::isfinite(sampled_peak_nm)) return numerical_failure("采样峰值不是有限数");

  const std::optional<double> left = half_max_crossing(w, v, g, -1);
  if (!left) return numerical_failure("无法在峰值左侧找到半高交点");
  const std::optional<double> right = half_max_crossing(w, v, g, +1);
  if (!right) return numerical_failure("无法在峰值右侧找到半高交点");
  if (!std::isfinite(*left) || !std::isfinite(*right) || !(*left <= sampled_peak_nm) ||
      !(sampled_peak_nm <= *right)) {
    return numerical_failure("半高交点与采样峰值的顺序异常");
  }

  double numerator = 0;
  double denominator = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double dx = w[i] - w[i - 1];
    const double mean_wavelength = (w[i] + w[i - 1]) * 0.5;
    const double mean_intensity = (v[i] + v[i - 1]) * 0.5;
    numerator += (mean_wavelength * mean_intensity) * dx;
    denominator += mean_intensity * dx;
  }
  if (!(denominator > 0) || !std::isfinite(denominator)) {
    return numerical_failure("光谱积分面积为 0 或非有限值，无法计算质心");
  }
  const double centroid_nm = numerator / denominator;
  if (!std::isfinite(centroid_nm)) return numerical_failure("质心不是有限数");

  return SpectrumMetrics{
      .requested_final_peak_nm = requested_final_peak_nm,
      .sampled_peak_nm = sampled_peak_nm,
      .target_fwhm_nm = target_fwhm_nm,
      .sampled_fwhm_nm = *right - *left,
      .left_half_max_nm = *left,
      .right_half_max_nm = *right,
      .centroid_nm = centroid_nm,
      .sample_count = n,
  };
}

}  // namespace spectrum_core
