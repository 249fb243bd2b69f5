/*
 * Supplies the standard wavelength grid and plain scans over a spectrum's samples. The band
 * operations pair wavelengths with values by index and share one inclusive band test; the total
 * and the maximum read the values alone.
 */
#include "spectrum_checker/spectrum.hpp"

#include <algorithm>

#include "spectrum_grid/grid.hpp"

namespace spectrum_checker {
namespace {

// Both edges are inclusive, so a sample on an edge shared by two bands counts in both. A NaN
// fails.
bool in_band(double wavelength_nm, double lo_nm, double hi_nm) {
  return lo_nm - band_tolerance_nm <= wavelength_nm && wavelength_nm <= hi_nm + band_tolerance_nm;
}

}  // namespace

std::vector<double> WhiteSpectrum::standard_wavelengths() {
  std::vector<double> wavelengths(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    wavelengths[i] = static_cast<double>(spectrum_grid::first_nm) + static_cast<double>(i);
  }
  return wavelengths;
}

double WhiteSpectrum::sum_over_band(double lo_nm, double hi_nm) const {
  // Stops at the shorter vector, so unpaired samples are ignored.
  const std::size_t n = std::min(wavelengths.size(), values.size());
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (in_band(wavelengths[i], lo_nm, hi_nm)) sum += values[i];
  }
  return sum;
}

std::optional<BandPeak> WhiteSpectrum::max_in_band(double lo_nm, double hi_nm) const {
  const std::size_t n = std::min(wavelengths.size(), values.size());
  std::optional<BandPeak> best;
  for (std::size_t i = 0; i < n; ++i) {
    if (!in_band(wavelengths[i], lo_nm, hi_nm)) continue;
    // Strictly greater, so the earliest of equal samples wins.
    if (!best || values[i] > best->value) best = BandPeak{wavelengths[i], values[i]};
  }
  return best;
}

double WhiteSpectrum::total() const {
  double sum = 0;
  for (double v : values) sum += v;
  return sum;
}

double WhiteSpectrum::max_value() const {
  double peak = 0;
  // std::max keeps the running value when v is NaN, so a NaN never becomes the peak.
  for (double v : values) peak = std::max(peak, v);
  return peak;
}

}  // namespace spectrum_checker
