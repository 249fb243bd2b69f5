#pragma once
// A white spectrum on the standard grid and the band operations the judgement is built from.

#include <cstddef>
#include <optional>
#include <vector>

#include "spectrum_grid/grid.hpp"

namespace spectrum_checker {

// Tolerance of every band edge, nm: a band [lo, hi] holds the samples with
// lo - 1e-9 <= lambda <= hi + 1e-9, so that edges computed in floating point still count.
inline constexpr double band_tolerance_nm = 1e-9;

// The largest value of a band and where it sits.
struct BandPeak {
  double wavelength_nm = 0;
  double value = 0;
};

struct WhiteSpectrum {
  std::vector<double> wavelengths;  // nm; 380.0 ... 780.0 after SpectrumJson::load
  std::vector<double> values;       // relative intensity, never negative after load
  std::size_t null_count = 0;       // input intensities that were null
  std::size_t negative_count = 0;   // input intensities that were negative

  // 380.0, 381.0, ..., 780.0.
  static std::vector<double> standard_wavelengths();

  // Band operations look at the first min(|wavelengths|, |values|) samples, in ascending order.
  // Sum of the values in [lo_nm, hi_nm]; 0 for an empty band.
  double sum_over_band(double lo_nm, double hi_nm) const;
  // The band's largest value; ties keep the shorter wavelength. Absent when no sample is inside.
  std::optional<BandPeak> max_in_band(double lo_nm, double hi_nm) const;

  // Sum of all values.
  double total() const;
  // Largest value, folded from 0: never below 0.
  double max_value() const;
};

}  // namespace spectrum_checker
