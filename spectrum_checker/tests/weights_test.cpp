#include "spectrum_checker/weights.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.hpp"

namespace spectrum_checker {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BlueHazard, TakesEachOfItsFiveRanges) {
  struct Case {
    double nm;
    double b;
  };
  const Case cases[] = {
      {300, 0.01},  {380, 0.01},  {399.9, 0.01}, {400, 0.1}, {437, 1.0}, {500, 0.1},
      {650, 0.001}, {700, 0.001}, {700.0001, 0}, {701, 0},   {nan, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nm);
    EXPECT_EQ(blue_hazard_b(c.nm), c.b);
  }
  // 10^(-1.02), from an independent evaluation, to 15 digits.
  EXPECT_NEAR(blue_hazard_b(501), 0.0954992586021436, 1e-16);
  EXPECT_NEAR(blue_hazard_b(412.5), 0.6, 1e-15);  // midway between 410 (0.4) and 415 (0.8)
}

TEST(BlueHazard, MatchesThePublishedFunctionFrom400To700Nanometres) {
  // IEC 62471 / CIE S 009 table every 5 nm, 505 to 595 nm from its defining formula.
  int compared = 0;
  for (const auto& row : test_data::read_csv(test_data::blue_light_hazard_b_5nm)) {
    SCOPED_TRACE(row.wavelength_nm);
    if (row.wavelength_nm < 400) {
      // The published rise (0.013, 0.025, 0.05 at 385 to 395 nm) is deliberately flattened.
      EXPECT_EQ(blue_hazard_b(row.wavelength_nm), 0.01);
      continue;
    }
    // The file gives 15 significant digits.
    EXPECT_NEAR(blue_hazard_b(row.wavelength_nm), row.value, 5e-15 * row.value);
    if (row.wavelength_nm <= 500) {
      EXPECT_EQ(blue_hazard_b(row.wavelength_nm), row.value);
    }
    ++compared;
  }
  EXPECT_EQ(compared, 61);
}

TEST(PhotopicV, LooksUpTheNearestWholeNanometreWithHalvesAwayFromZero) {
  EXPECT_EQ(photopic_v(380.4), 0.000039);
  EXPECT_EQ(photopic_v(380.5), photopic_v(381));
  EXPECT_EQ(photopic_v(381), 0.0000428);
  EXPECT_EQ(photopic_v(555), 1.0);
  EXPECT_EQ(photopic_v(780), 0.000015);
  EXPECT_EQ(photopic_v(780.49), 0.000015);
  EXPECT_EQ(photopic_v(379.51), 0.000039);
  EXPECT_EQ(photopic_v(379.5), 0.0);
  EXPECT_EQ(photopic_v(780.5), 0.0);
  EXPECT_EQ(photopic_v(-1e300), 0.0);
  EXPECT_EQ(photopic_v(nan), 0.0);
}

TEST(PhotopicV, IsTheCieTableRoundedToSevenDecimalsHalvesUp) {
  // The four exact ties of the CIE table round up, on the decimal text.
  EXPECT_EQ(photopic_v(444), 0.0283513);
  EXPECT_EQ(photopic_v(654), 0.0862649);
  EXPECT_EQ(photopic_v(664), 0.0475497);
  EXPECT_EQ(photopic_v(674), 0.0247081);

  const auto cie = test_data::read_csv(test_data::cie_photopic_v_1nm);
  ASSERT_EQ(cie.size(), 401u);
  int rounded_up_or_down = 0;
  for (const auto& row : cie) {
    SCOPED_TRACE(row.wavelength_nm);
    const double v = photopic_v(row.wavelength_nm);
    EXPECT_LE(std::abs(v - row.value), 0.5e-7 + 1e-15);
    EXPECT_EQ(v, std::round(v * 1e7) / 1e7);  // no more than seven decimals
    if (v != row.value) ++rounded_up_or_down;
    // One maximum, at 555 nm: rising before, falling after.
    if (row.wavelength_nm > 380 && row.wavelength_nm <= 555) {
      EXPECT_GE(v, photopic_v(row.wavelength_nm - 1));
    } else if (row.wavelength_nm > 555) {
      EXPECT_LE(v, photopic_v(row.wavelength_nm - 1));
    }
  }
  EXPECT_EQ(rounded_up_or_down, 167);
}

}  // namespace
}  // namespace spectrum_checker
