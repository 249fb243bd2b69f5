#pragma once
// The request vocabulary of the LED spectrum model: what is asked for (SpectrumRequest), on which
// grid (SamplingConfig), what comes back per sample (SpectrumPoint) and what is measured on it
// (SpectrumMetrics). Wavelengths in nm, currents in mA.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_grid/grid.hpp"

namespace spectrum_core {

// The largest interval count SamplingConfig::grid builds (one more entry than that). A step of
// zero or close to it, or an astronomically wide range, asks for more; grid then returns an
// empty list instead of trying to allocate one, exactly as it does for a reversed range. The
// model only ever uses the 401-point standard grid, so the bound costs nothing real.
inline constexpr std::int64_t max_grid_count = 1'000'000;

struct SamplingConfig {
  // The standard grid unless asked otherwise.
  double start_nm = spectrum_grid::first_nm;
  double end_nm = spectrum_grid::last_nm;  // nominal: the last entry is start + count * step
  double step_nm = spectrum_grid::step_nm;

  // The grid wavelengths: entry i = i * step_nm + start_nm for i = 0 ... grid_count(*this),
  // each from its index (no running sum). Empty when the count is negative or above
  // max_grid_count. Never fails and does not validate the configuration.
  std::vector<double> grid() const;

  bool operator==(const SamplingConfig&) const = default;
};

// (end_nm - start_nm) / step_nm rounded to the nearest integer, halves away from zero, then
// saturated to the int64 range; a NaN quotient gives 0.
std::int64_t grid_count(const SamplingConfig& sampling);

enum class OperatingMode { Transient };
enum class Normalization { Peak };

// Placeholder record that travels with a request unchanged; written as {}.
struct Extensions {
  bool operator==(const Extensions&) const = default;
};

struct SpectrumRequest {
  double final_peak_nm = 0;
  double current_ma = 0;
  SamplingConfig sampling;
  OperatingMode operating_mode = OperatingMode::Transient;
  Normalization normalization = Normalization::Peak;
  Extensions extensions;

  bool operator==(const SpectrumRequest&) const = default;
};

struct SpectrumPoint {
  double wavelength_nm = 0;
  double relative_intensity = 0;  // the model's output peaks at exactly 1

  bool operator==(const SpectrumPoint&) const = default;
};

// Measurements of one predicted spectrum; computed by compute_metrics (metrics.hpp).
struct SpectrumMetrics {
  double requested_final_peak_nm = 0;  // copied from the caller
  double sampled_peak_nm = 0;
  double target_fwhm_nm = 0;  // copied from the caller
  double sampled_fwhm_nm = 0;
  double left_half_max_nm = 0;
  double right_half_max_nm = 0;
  double centroid_nm = 0;
  std::uint64_t sample_count = 0;

  bool operator==(const SpectrumMetrics&) const = default;
};

// JSON spellings: "transient", "peak".
std::string_view to_string(OperatingMode mode);
std::string_view to_string(Normalization normalization);

}  // namespace spectrum_core
