// The figures of filters and emitters against published values and first principles.

#include "spectrum_batch/figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectrum_display/cct.hpp"
#include "spectrum_display/panel.hpp"

namespace spectrum_batch {
namespace {

using spectrum_grid::count;

Grid filled(double value) {
  Grid grid;
  grid.fill(value);
  return grid;
}

Grid gaussian(double centre_nm, double sigma_nm, double height = 1) {
  Grid grid;
  for (std::size_t i = 0; i < count; ++i) {
    const double d = (spectrum_grid::wavelength_at(i) - centre_nm) / sigma_nm;
    grid[i] = height * std::exp(-d * d / 2);
  }
  return grid;
}

Grid spike(const std::vector<int>& wavelengths_nm) {
  Grid grid = filled(0);
  for (const int nm : wavelengths_nm) grid[spectrum_grid::index_of(nm)] = 1;
  return grid;
}

// The product's observer is the rounded 5 nm CMF table interpolated to 1 nm (cie.hpp), not the
// CIE's 1 nm table; on D65 and A it lands within 1e-4 of the published chromaticities.
constexpr double observer_tolerance = 1e-4;

TEST(Illuminants, ThroughAClearFilterD65KeepsAllItsLightAndItsPublishedChromaticity) {
  const auto figures = filter_figures(filled(1), cie_d65());
  ASSERT_TRUE(figures.has_value()) << figures.error();
  EXPECT_EQ(figures->luminous_transmittance, 1.0);
  // CIE 15:2004, Table T.3: D65 (0.31271, 0.32902), CIE 1931 standard observer.
  EXPECT_NEAR(figures->xy.x, 0.31271, observer_tolerance);
  EXPECT_NEAR(figures->xy.y, 0.32902, observer_tolerance);
  EXPECT_FALSE(figures->dominant.has_value()) << "the white point has no dominant wavelength";
  EXPECT_EQ(filter_figures(filled(0.5), cie_d65())->luminous_transmittance, 0.5);
}

TEST(Illuminants, AIsThePlanckianRadiatorAt2856KelvinWithItsPublishedChromaticity) {
  const Illuminant a = cie_a();
  // Defined relative to 100 at 560 nm (CIE 15:2004).
  EXPECT_DOUBLE_EQ(a.values[spectrum_grid::index_of(560)], 100);
  const auto figures = filter_figures(filled(1), a);
  ASSERT_TRUE(figures.has_value());
  // CIE 15:2004, Table T.3: A (0.44757, 0.40745).
  EXPECT_NEAR(figures->xy.x, 0.44757, observer_tolerance);
  EXPECT_NEAR(figures->xy.y, 0.40745, observer_tolerance);
  // The same shape as Planck's law at 2856 K on today's c2 (the ratio of any two samples).
  const auto planck = spectrum_display::planck_spectrum(2856);
  const double ratio_a = a.values[0] / a.values[400];
  const double ratio_planck = planck[0] / planck[400];
  EXPECT_NEAR(ratio_a / ratio_planck, 1, 2e-3);
}

struct DominantCase {
  std::vector<int> passed_nm;
  double wavelength_nm;
  double within_nm;
  bool complementary;
};

class Dominant : public ::testing::TestWithParam<DominantCase> {};

// A filter passing one wavelength shows that wavelength's locus colour: its dominant wavelength
// is the wavelength itself and its purity 1. Two ends of the spectrum mix to a purple on the
// purple line: purity 1, and a complementary wavelength in the green.
TEST_P(Dominant, OfFiltersPassingSingleWavelengths) {
  const auto figures = filter_figures(spike(GetParam().passed_nm), cie_d65());
  ASSERT_TRUE(figures.has_value());
  ASSERT_TRUE(figures->dominant.has_value());
  EXPECT_EQ(figures->dominant->complementary, GetParam().complementary);
  EXPECT_NEAR(figures->dominant->wavelength_nm, GetParam().wavelength_nm, GetParam().within_nm);
  EXPECT_NEAR(figures->dominant->purity, 1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Filters, Dominant,
                         ::testing::Values(DominantCase{{450}, 450, 0.6, false},
                                           DominantCase{{520}, 520, 0.6, false},
                                           DominantCase{{610}, 610, 0.6, false},
                                           // The two ends of the locus: on the purple line; its
                                           // complementary lies in the green.
                                           DominantCase{{380, 780}, 530, 40, true}));

TEST(Dominant, HalfWayToTheLocusIsPurityOneHalf) {
  const Xy white{0.3127, 0.3290};
  const Xy locus_520 = filter_figures(spike({520}), cie_d65())->xy;
  const Xy half{(white.x + locus_520.x) / 2, (white.y + locus_520.y) / 2};
  const auto dominant = dominant_wavelength(half, white);
  ASSERT_TRUE(dominant.has_value());
  EXPECT_NEAR(dominant->purity, 0.5, 1e-3);
  EXPECT_NEAR(dominant->wavelength_nm, 520, 0.6);
}

TEST(Passband, AGaussianFilterFallsToHalfItsPeakAtOneHalfWidthEitherSide) {
  const double sigma = 30;
  const double half_width = sigma * std::sqrt(2 * std::log(2.0));
  const auto figures = filter_figures(gaussian(530, sigma, 0.8), cie_d65());
  ASSERT_TRUE(figures.has_value());
  EXPECT_EQ(figures->peak_nm, 530);
  EXPECT_DOUBLE_EQ(figures->peak_transmission, 0.8);
  EXPECT_NEAR(figures->passband.first_nm, 530 - half_width, 0.05);
  EXPECT_NEAR(figures->passband.last_nm, 530 + half_width, 0.05);
  EXPECT_FALSE(figures->passband.open_first || figures->passband.open_last);
  EXPECT_FALSE(figures->outside_0_1);
}

TEST(Passband, ALongPassFilterIsOpenAtTheGridsEnd) {
  Grid long_pass;
  for (std::size_t i = 0; i < count; ++i)
    long_pass[i] = spectrum_grid::wavelength_at(i) >= 600 ? 0.9 : 0.0;
  const auto band = half_peak_band(long_pass, spectrum_grid::index_of(600));
  EXPECT_NEAR(band.first_nm, 599.5, 1e-12);
  EXPECT_EQ(band.last_nm, 780);
  EXPECT_TRUE(band.open_last);
  EXPECT_FALSE(band.open_first);
}

// A filter's pass band and an emitter's FWHM measure one shape alike: walking out from the peak,
// the edge is where the curve first comes down to half (a sample exactly at half is the edge),
// else interpolated linearly between the samples either side of half.
TEST(Passband, FilterEdgesAndEmitterFwhmFollowOneHalfPeakRule) {
  struct Case {
    const char* what;
    std::vector<double> shape;  // from 500 nm upwards by 1 nm at offset `first_offset_nm`
    int first_offset_nm;
    double first_nm;
    double last_nm;
  };
  const Case cases[] = {
      // Half reached on the inner of two samples at half on each side.
      {"a plateau touching half on two samples", {0.5, 0.5, 1, 0.5, 0.5}, -2, 499, 501},
      // Base 10 nm: the width at half height is half the base.
      {"a triangle", {0.2, 0.4, 0.6, 0.8, 1, 0.8, 0.6, 0.4, 0.2}, -4, 497.5, 502.5},
      // 11 samples at the peak, zero beyond: half way to the neighbouring zero.
      {"a box", std::vector<double>(11, 1.0), -5, 494.5, 505.5},
      // Touching half on a dip before a side lobe: the lobe lies outside the band.
      {"a dip to half before a side lobe", {0.9, 0.5, 0.7, 1, 0}, -3, 498, 500.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid grid = filled(0);
    for (std::size_t k = 0; k < c.shape.size(); ++k) {
      // Scaled so that half the peak (0.4) is not 0.5.
      grid[spectrum_grid::index_of(500 + c.first_offset_nm + static_cast<int>(k))] =
          0.8 * c.shape[k];
    }
    const auto filter = filter_figures(grid, cie_d65());
    ASSERT_TRUE(filter.has_value());
    EXPECT_NEAR(filter->passband.first_nm, c.first_nm, 1e-9);
    EXPECT_NEAR(filter->passband.last_nm, c.last_nm, 1e-9);
    const auto emitter = emitter_figures(grid, false);
    ASSERT_TRUE(emitter.has_value() && emitter->fwhm_nm.has_value());
    EXPECT_NEAR(*emitter->fwhm_nm, c.last_nm - c.first_nm, 1e-9);
  }
}

TEST(Filters, ValuesOutsideZeroToOneAreFlaggedAndDarkFiltersRefused) {
  Grid over = filled(0.5);
  over[100] = 1.2;
  EXPECT_TRUE(filter_figures(over, cie_d65())->outside_0_1);
  Grid under = filled(0.5);
  under[3] = -0.01;
  EXPECT_TRUE(filter_figures(under, cie_d65())->outside_0_1);
  const auto dark = filter_figures(filled(0), cie_d65());
  ASSERT_FALSE(dark.has_value());
  EXPECT_EQ(dark.error(), "滤光片在光源 D65 下没有透过光（X + Y + Z 不为正）");
  // Finite values whose sum passes the largest double: an overflow, not a dark filter.
  const auto huge = filter_figures(filled(1e306), cie_d65());
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error(), "滤光片在光源 D65 下的色度无法计算（X + Y + Z 溢出：数值过大）");
}

TEST(Emitters, AGaussianLedHasItsCentreAsPeakAndCentroidAndItsWidthAsFwhm) {
  const double sigma = 8;
  const auto figures = emitter_figures(gaussian(452, sigma), false);
  ASSERT_TRUE(figures.has_value()) << figures.error();
  EXPECT_EQ(figures->peak_nm, 452);
  ASSERT_TRUE(figures->fwhm_nm && figures->centroid_nm);
  EXPECT_NEAR(*figures->fwhm_nm, 2 * sigma * std::sqrt(2 * std::log(2.0)), 0.05);
  EXPECT_NEAR(*figures->centroid_nm, 452, 1e-6);
  EXPECT_FALSE(figures->eye_comfort.has_value());
}

TEST(Emitters, APlanckianRadiatorHasItsTemperatureAsCctAndNoDuv) {
  const auto planck = spectrum_display::planck_spectrum(4000);
  const auto figures = emitter_figures(planck, true);
  ASSERT_TRUE(figures.has_value()) << figures.error();
  ASSERT_TRUE(figures->cct.has_value());
  EXPECT_NEAR(figures->cct->cct_k.value(), 4000, 4);
  EXPECT_NEAR(figures->cct->duv, 0, 1e-4);
  ASSERT_TRUE(figures->eye_comfort.has_value());
  EXPECT_EQ(figures->eye_comfort->total, 4u);
  EXPECT_TRUE(figures->ler_lm_per_w && figures->kb_w_per_lm);
}

TEST(Emitters, DarknessAndOverflowHaveNoColourEachWithItsReason) {
  const struct {
    double value;
    const char* error;
  } cases[] = {
      {0, "光谱没有可计算的色度（X + Y + Z 不为正）"},
      {-1, "光谱没有可计算的色度（X + Y + Z 不为正）"},
      // Each value finite, their weighted sum beyond the largest double (1.8e308).
      {1e306, "光谱没有可计算的色度（X + Y + Z 溢出：数值过大）"},
  };
  for (const auto& c : cases) {
    const auto figures = emitter_figures(filled(c.value), false);
    ASSERT_FALSE(figures.has_value()) << c.value;
    EXPECT_EQ(figures.error(), c.error) << c.value;
  }
}

// CIE S 026 measures every light against D65: the D65 table itself has a melanopic DER of 1 and
// the ELR the standard publishes for it, 1.3262 mW/lm (CIE S 026/E:2018, to 4 decimals); its EDL
// is its own luminance.
TEST(Datasheet, TheD65TableIsTheMelanopicReference) {
  const Illuminant d65 = cie_d65();
  const auto figures =
      emitter_figures(d65.values, false, spectrum_colorimeter::Observer::cie1931_1nm,
                      DatasheetRequest{spectrum_display::ReferenceWhite::d65, 250.0});
  ASSERT_TRUE(figures.has_value()) << figures.error();
  ASSERT_TRUE(figures->datasheet && figures->datasheet->alpha_opic);
  const DatasheetFigures& datasheet = *figures->datasheet;
  EXPECT_NEAR(datasheet.alpha_opic->melanopic_der, 1, 1e-12);
  EXPECT_NEAR(datasheet.alpha_opic->melanopic_elr_mw_per_lm, 1.3262, 5e-5);
  ASSERT_TRUE(datasheet.melanopic_edl_cd_m2.has_value());
  EXPECT_NEAR(*datasheet.melanopic_edl_cd_m2, 250, 1e-9);
  // D65 measured through the CIE 1 nm observer against its published (0.3127, 0.3290): well
  // inside a tenth of a JNCD.
  EXPECT_LT(datasheet.from_reference.jncd, 0.1);
  EXPECT_EQ(datasheet.reference, spectrum_display::ReferenceWhite::d65);
}

// Illuminant A's melanopic DER is the panel analysis's for the same light (one computation), and
// near the published one: 100 lx of A is a melanopic EDI of 49.581 lx (the CIE S 026 worked
// example of the Lighting Toolbox, frudawski.de/ciemedi), DER 0.49581; the product's V(λ) and
// grid differ from that toolbox in the fourth decimal at most.
TEST(Datasheet, IlluminantAHasThePanelsFigureAndAboutHalfOfDaylights) {
  const Illuminant a = cie_a();
  const auto figures =
      emitter_figures(a.values, false, spectrum_colorimeter::Observer::product, DatasheetRequest{});
  ASSERT_TRUE(figures.has_value()) << figures.error();
  ASSERT_TRUE(figures->datasheet && figures->datasheet->alpha_opic &&
              figures->datasheet->blue_ratios);
  const Grid clear = filled(1);
  spectrum_display::PanelInput panel;
  panel.backlight = a.values;
  panel.cf_r = clear;
  panel.cf_g = clear;
  panel.cf_b = clear;
  panel.alpha_opic = true;
  panel.blue_ratios = true;
  const auto analysis = spectrum_display::analyze_panel(panel);
  ASSERT_TRUE(analysis.has_value());
  const auto& backlight = analysis->backlight;
  EXPECT_EQ(figures->datasheet->alpha_opic->melanopic_der, backlight.alpha_opic->melanopic_der);
  EXPECT_EQ(figures->datasheet->alpha_opic->melanopic_elr_mw_per_lm,
            backlight.alpha_opic->melanopic_elr_mw_per_lm);
  EXPECT_EQ(figures->datasheet->blue_ratios->blue_light_ratio_percent,
            backlight.blue_ratios->blue_light_ratio_percent);
  EXPECT_EQ(figures->datasheet->blue_ratios->harmful_blue_share_percent,
            backlight.blue_ratios->harmful_blue_share_percent);
  EXPECT_NEAR(figures->datasheet->alpha_opic->melanopic_der, 0.49581, 2e-3);
  EXPECT_FALSE(figures->datasheet->melanopic_edl_cd_m2.has_value()) << "no luminance, no EDL";
}

// The two blue shares counted on lines of light: 400–500 nm in 380–700 nm, 415–455 nm in 400–500.
TEST(Datasheet, BlueSharesOfLinesOfLight) {
  const struct {
    std::vector<int> lines_nm;
    double blue_percent;
    double harmful_percent;
  } cases[] = {
      {{450}, 100, 100},                      // all blue, all of it in 415–455
      {{450, 600}, 50, 100},                  // half the light blue
      {{405, 450}, 100, 50},                  // blue, half of it in 415–455
      {{405, 470, 600, 650}, 50, 0},          // the blue outside 415–455
      {{415, 455, 500, 520}, 75, 200.0 / 3},  // band edges count in
  };
  for (const auto& c : cases) {
    const auto figures = emitter_figures(
        spike(c.lines_nm), false, spectrum_colorimeter::Observer::product, DatasheetRequest{});
    ASSERT_TRUE(figures.has_value()) << figures.error();
    const auto& ratios = figures->datasheet->blue_ratios;
    ASSERT_TRUE(ratios.has_value());
    EXPECT_NEAR(ratios->blue_light_ratio_percent, c.blue_percent, 1e-9) << c.lines_nm.front();
    ASSERT_TRUE(ratios->harmful_blue_share_percent.has_value());
    EXPECT_NEAR(*ratios->harmful_blue_share_percent, c.harmful_percent, 1e-9) << c.lines_nm.front();
  }
  // Light only beyond 700 nm has a colour but no blue share.
  const auto deep_red = emitter_figures(
      spike({720}), false, spectrum_colorimeter::Observer::product, DatasheetRequest{});
  ASSERT_TRUE(deep_red.has_value());
  EXPECT_FALSE(deep_red->datasheet->blue_ratios.has_value());
}

// A white exactly at its reference is 0 JNCD away; one 0.008 off in u′v′ is 2 JNCDs (0.004 each:
// VESA FPDM 2.0), in any direction.
TEST(Datasheet, WhiteToleranceCountsJncdsFromTheChosenReference) {
  using spectrum_display::ReferenceWhite;
  for (const auto& info : spectrum_display::reference_whites()) {
    const Uv at = *spectrum_display::uv_from_xy(info.xy);
    const DatasheetRequest request{info.id, std::nullopt};
    const auto same = datasheet_figures(filled(1), at, request);
    EXPECT_EQ(same.from_reference.delta_uv, 0) << info.key;
    EXPECT_EQ(same.from_reference.jncd, 0) << info.key;
    EXPECT_EQ(same.reference, info.id);
    const double d = 0.008 / std::sqrt(2.0);
    const auto off = datasheet_figures(filled(1), Uv{at.u + d, at.v - d}, request);
    EXPECT_NEAR(off.from_reference.delta_uv, 0.008, 1e-12) << info.key;
    EXPECT_NEAR(off.from_reference.jncd, 2, 1e-9) << info.key;
  }
  // The Planckian radiator at 9300 K, through the product's observer, is the 9300K white.
  const auto planck = emitter_figures(spectrum_display::planck_spectrum(9300), false,
                                      spectrum_colorimeter::Observer::product,
                                      DatasheetRequest{ReferenceWhite::k9300, std::nullopt});
  ASSERT_TRUE(planck.has_value());
  EXPECT_NEAR(planck->datasheet->from_reference.jncd, 0, 1e-9);
  // The same light is far from D50 (≈ 5000 K): tens of JNCDs.
  const auto from_d50 = emitter_figures(spectrum_display::planck_spectrum(9300), false,
                                        spectrum_colorimeter::Observer::product,
                                        DatasheetRequest{ReferenceWhite::d50, std::nullopt});
  EXPECT_GT(from_d50->datasheet->from_reference.jncd, 10);
}

}  // namespace
}  // namespace spectrum_batch
