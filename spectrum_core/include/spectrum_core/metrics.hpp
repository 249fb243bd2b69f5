#pragma once
// Measurements of a peak-normalised spectrum: peak, half-maximum crossings and width, centroid.
// The half-maximum level is the fixed number 0.5, so spectra that are not normalised to a
// maximum of 1 are measured against the wrong level.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "spectrum_core/error.hpp"
#include "spectrum_core/types.hpp"

namespace spectrum_core {

// The wavelength where the spectrum comes down to `level` (half its peak: 0.5 for a spectrum
// normalised to a peak of 1), searched from index `start` (valid, usually the peak) towards lower
// indices (direction -1) or higher ones (+1); any other direction finds nothing, as do unequal
// lists or a start past the end, or a search that reaches the end of the lists without meeting
// the level. The edge is where the curve, walking out from the start, first reaches the level: a
// sample exactly on it is the crossing (unless it is the start sample), so a curve touching half
// its peak on several samples ends at the first of them; between two straddling samples the
// crossing is interpolated linearly from the sample nearer the start. Every width in the product
// (an emitter's FWHM, a filter's pass band) is measured by this one rule.
std::optional<double> half_max_crossing(std::span<const double> wavelengths,
                                        std::span<const double> intensities, std::size_t start,
                                        std::int32_t direction, double level = 0.5);

// compute_metrics's checks and figures up to the width; centroid_nm stays 0. Its faults are
// compute_metrics's, in the same order, except the two of the centroid, which cannot arise when
// this succeeds on a spectrum of finite values with a positive maximum.
std::expected<SpectrumMetrics, SpectrumError> compute_width_metrics(
    double requested_final_peak_nm, double target_fwhm_nm, std::span<const double> wavelengths,
    std::span<const double> intensities);

// Peak (last of equal maxima), crossings, width and trapezoidal centroid of the spectrum. The two
// doubles are stored as given. Fails with NumericalFailure.
std::expected<SpectrumMetrics, SpectrumError> compute_metrics(double requested_final_peak_nm,
                                                              double target_fwhm_nm,
                                                              std::span<const double> wavelengths,
                                                              std::span<const double> intensities);

}  // namespace spectrum_core
