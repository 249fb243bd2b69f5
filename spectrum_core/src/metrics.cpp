#include "spectrum_core/metrics.hpp"

#include <cmath>

namespace spectrum_core {

namespace {

std::unexpected<SpectrumError> fail(NumericalFailure fault) {
  return std::unexpected(SpectrumError{std::move(fault)});
}

}  // namespace

std::optional<double> half_max_crossing(std::span<const double> wavelengths,
                                        std::span<const double> intensities, std::size_t start,
                                        std::int32_t direction, double level) {
  const auto& w = wavelengths;
  const auto& v = intensities;
  const std::size_t n = v.size();
  // Outside its contract (unequal lists, a start past the end) the search finds nothing rather
  // than reading beyond the lists.
  if (w.size() != n || start >= n || (direction != -1 && direction != 1)) return std::nullopt;
  const std::size_t end = direction == -1 ? 0 : n - 1;
  for (std::size_t k = start; k != end;) {
    const std::size_t next = direction == -1 ? k - 1 : k + 1;
    if (v[next] == level) return w[next];
    if ((v[k] > level && v[next] < level) || (v[k] < level && v[next] > level)) {
      return (w[next] - w[k]) * ((level - v[k]) / (v[next] - v[k])) + w[k];
    }
    k = next;
  }
  return std::nullopt;
}

std::expected<SpectrumMetrics, SpectrumError> compute_width_metrics(
    double requested_final_peak_nm, double target_fwhm_nm, std::span<const double> wavelengths,
    std::span<const double> intensities) {
  const auto& w = wavelengths;
  const auto& v = intensities;
  const std::size_t n = v.size();
  if (w.size() != n || n < 2) {
    return fail(sampling_empty_or_mismatched());
  }

  std::size_t g = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (v[i] >= v[g]) g = i;
  }
  const double sampled_peak_nm = w[g];
  if (!std::isfinite(sampled_peak_nm)) return fail(sampled_peak_not_finite());

  const std::optional<double> left = half_max_crossing(w, v, g, -1);
  if (!left) return fail(no_half_max_left_of_peak());
  const std::optional<double> right = half_max_crossing(w, v, g, +1);
  if (!right) return fail(no_half_max_right_of_peak());
  if (!std::isfinite(*left) || !std::isfinite(*right) || !(*left <= sampled_peak_nm) ||
      !(sampled_peak_nm <= *right)) {
    return fail(crossings_out_of_order());
  }

  return SpectrumMetrics{
      .requested_final_peak_nm = requested_final_peak_nm,
      .sampled_peak_nm = sampled_peak_nm,
      .target_fwhm_nm = target_fwhm_nm,
      .sampled_fwhm_nm = *right - *left,
      .left_half_max_nm = *left,
      .right_half_max_nm = *right,
      .centroid_nm = 0,
      .sample_count = n,
  };
}

std::expected<SpectrumMetrics, SpectrumError> compute_metrics(double requested_final_peak_nm,
                                                              double target_fwhm_nm,
                                                              std::span<const double> wavelengths,
                                                              std::span<const double> intensities) {
  auto metrics =
      compute_width_metrics(requested_final_peak_nm, target_fwhm_nm, wavelengths, intensities);
  if (!metrics) return metrics;
  const auto& w = wavelengths;
  const auto& v = intensities;
  const std::size_t n = v.size();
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
    return fail(area_not_positive());
  }
  const double centroid_nm = numerator / denominator;
  if (!std::isfinite(centroid_nm)) return fail(centroid_not_finite());

  metrics->centroid_nm = centroid_nm;
  return metrics;
}

}  // namespace spectrum_core
