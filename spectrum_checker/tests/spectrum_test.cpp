/*
 * Fixes the rules by which WhiteSpectrum selects samples for its band sums, band maxima and
 * whole-spectrum totals. A band takes the samples from its lower to its upper edge, both widened
 * by 1e-9 nm; a band without samples sums to 0 and has no maximum. The totals ignore wavelengths
 * altogether.
 */
#include "spectrum_checker/spectrum.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "test_support.hpp"

namespace spectrum_checker {
namespace {

using testing::on_grid;
using testing::spikes;

TEST(WhiteSpectrumGrid, StandardWavelengthsRunFrom380To780InWholeNanometres) {
  const std::vector<double> grid = WhiteSpectrum::standard_wavelengths();
  ASSERT_EQ(grid.size(), 401u);
  EXPECT_EQ(grid.front(), 380.0);
  EXPECT_EQ(grid[175], 555.0);
  EXPECT_EQ(grid.back(), 780.0);
}

TEST(WhiteSpectrumBands, BandsIncludeBothEndsWithinTheTolerance) {
  // Value = wavelength, so each sum names exactly which samples were taken.
  const WhiteSpectrum s = on_grid([](double nm) { return nm; });
  EXPECT_EQ(s.sum_over_band(415, 460), 46 * (415 + 460) / 2.0);  // the 46 samples 415..460
  EXPECT_EQ(s.sum_over_band(415 + 0.9e-9, 460 - 0.9e-9), 46 * (415 + 460) / 2.0);
  // Moving the edges in by 2e-9 nm exceeds the tolerance, so 415 and 460 drop out and 44 samples
  // remain.
  EXPECT_EQ(s.sum_over_band(415 + 2e-9, 460 - 2e-9), 44 * (416 + 459) / 2.0);
  EXPECT_EQ(s.sum_over_band(415.5, 415.7), 0.0);
  EXPECT_EQ(s.sum_over_band(500, 400), 0.0);

  WhiteSpectrum off_grid;
  off_grid.wavelengths = {399.9999999995, 400.5, 500.0000000009, 500.000000002};
  off_grid.values = {1, 2, 4, 8};
  // 1 + 2 + 4: the last sample lies 2e-9 nm past the edge and is left out.
  EXPECT_EQ(off_grid.sum_over_band(400, 500), 7.0);
  const auto peak = off_grid.max_in_band(400, 500);
  ASSERT_TRUE(peak.has_value());
  // The peak reports the sample's own wavelength, not the band edge it was matched to.
  EXPECT_EQ(peak->wavelength_nm, 500.0000000009);
  EXPECT_EQ(peak->value, 4.0);
}

TEST(WhiteSpectrumBands, MaximumKeepsTheShorterWavelengthOnTies) {
  const WhiteSpectrum s = spikes({{445, 2.0}, {455, 2.0}, {520, 5.0}});
  const auto peak = s.max_in_band(400, 500);
  ASSERT_TRUE(peak.has_value());
  EXPECT_EQ(peak->wavelength_nm, 445.0);
  EXPECT_EQ(peak->value, 2.0);

  // A band of zeros still has a maximum: its first sample.
  const auto flat = s.max_in_band(600, 700);
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->wavelength_nm, 600.0);
  EXPECT_EQ(flat->value, 0.0);

  // No sample falls in either band: one ends below the grid, the other lies between two
  // wavelengths.
  EXPECT_FALSE(s.max_in_band(300, 379).has_value());
  EXPECT_FALSE(s.max_in_band(450.2, 450.8).has_value());
}

TEST(WhiteSpectrumBands, BandOperationsUseOnlyTheSamplesThatHaveBothParts) {
  WhiteSpectrum s;
  s.wavelengths = {400, 401, 402};
  // The fourth value has no wavelength, so bands cannot reach it.
  s.values = {1, 2, 3, 100};
  EXPECT_EQ(s.sum_over_band(380, 780), 6.0);
  EXPECT_EQ(s.max_in_band(380, 780)->value, 3.0);
  EXPECT_EQ(s.total(), 106.0);  // the totals take every value
  EXPECT_EQ(s.max_value(), 100.0);
}

TEST(WhiteSpectrumTotals, MaximumNeverFallsBelowZero) {
  WhiteSpectrum empty;
  EXPECT_EQ(empty.max_value(), 0.0);
  EXPECT_EQ(empty.total(), 0.0);

  WhiteSpectrum negative;
  // Comparisons with NaN are false, so it must not displace the running maximum either.
  negative.values = {-3, -1, std::numeric_limits<double>::quiet_NaN(), -2};
  EXPECT_EQ(negative.max_value(), 0.0);

  const WhiteSpectrum s = spikes({{380, 0.5}, {600, 1.5}, {780, 1.0}});
  EXPECT_EQ(s.max_value(), 1.5);
  EXPECT_EQ(s.total(), 3.0);
}

}  // namespace
}  // namespace spectrum_checker
