// The model on the built-in 20 mA baseline, read, checked and prepared as the channel generator
// does it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ranges>
#include <utility>
#include <vector>

#include "spectrum_core/metrics.hpp"
#include "spectrum_core/model.hpp"
#include "spectrum_core/template.hpp"
#include "spectrum_io/baseline.hpp"

namespace spectrum_io {
namespace {

using spectrum_core::PreparedTemplate;
using spectrum_core::SpectrumRequest;
using spectrum_core::SpectrumResult;

PreparedTemplate builtin_template() {
  const auto baseline = BaselineSpectrum::from_json_str(builtin_baseline_json());
  EXPECT_TRUE(baseline);
  EXPECT_TRUE(baseline->validate());
  const auto prepared = PreparedTemplate::prepare(baseline->to_template_data());
  EXPECT_TRUE(prepared) << spectrum_core::to_string(prepared.error());
  return *prepared;
}

SpectrumResult predict(double final_peak_nm, double current_ma) {
  SpectrumRequest request;
  request.final_peak_nm = final_peak_nm;
  request.current_ma = current_ma;
  const auto result = spectrum_core::InGanBlueV1Model(builtin_template()).predict(request);
  EXPECT_TRUE(result) << spectrum_core::to_string(result.error());
  return *result;
}

TEST(BuiltinTemplate, PeaksAt448WithTheMeasuredWidth) {
  const PreparedTemplate t = builtin_template();
  EXPECT_EQ(t.peak_nm, 448);
  EXPECT_EQ(t.intensities[68], 1.0);
  EXPECT_NEAR(t.fwhm_nm, 12.83671713, 5e-9);
  // The 24 noisy negatives (all at 698 nm or above) are zero now, nothing else is.
  const auto zeros = std::ranges::count(t.intensities, 0.0);
  EXPECT_EQ(zeros, 24);
  for (std::size_t i = 0; i < t.intensities.size(); ++i) {
    if (t.intensities[i] == 0) {
      EXPECT_GE(t.wavelengths_nm[i], 698) << i;
    }
  }

  const auto metrics =
      spectrum_core::compute_metrics(448, t.fwhm_nm, t.wavelengths_nm, t.intensities);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->sampled_peak_nm, 448);
  EXPECT_NEAR(metrics->left_half_max_nm, 441.9152777, 5e-8);
  EXPECT_NEAR(metrics->right_half_max_nm, 454.7519949, 5e-8);
  EXPECT_NEAR(metrics->sampled_fwhm_nm, 12.83671713, 5e-9);
  // Template preparation and the metrics measure width by the same rule.
  EXPECT_EQ(metrics->sampled_fwhm_nm, t.fwhm_nm);
  EXPECT_NEAR(metrics->centroid_nm, 451.0078707, 5e-8);
  EXPECT_EQ(metrics->sample_count, 401u);
}

TEST(BuiltinModel, WholeNumberPeakIsExactlyOneThere) {
  const SpectrumResult result = predict(450, 20);
  ASSERT_EQ(result.points.size(), 401u);
  EXPECT_EQ(result.points[70].wavelength_nm, 450);
  EXPECT_EQ(result.points[70].relative_intensity, 1.0);
  EXPECT_EQ(result.metrics.sampled_peak_nm, 450);
  EXPECT_EQ(result.metrics.target_fwhm_nm, 13.740425366062425);
  EXPECT_NEAR(result.metrics.sampled_fwhm_nm, 13.8077, 5e-5);
  EXPECT_EQ(result.metrics.sample_count, 401u);
  EXPECT_EQ(result.warnings.size(), 1u);
}

TEST(BuiltinModel, FractionalPeakPeaksOnTheSideTheTemplateSamplesHigher) {
  // 465 and 466 are equally near 465.5; the template falls more steeply on its short side, so 466
  // samples higher.
  const SpectrumResult result = predict(465.5, 60);
  EXPECT_EQ(result.metrics.sampled_peak_nm, 466);
  EXPECT_EQ(result.points[86].relative_intensity, 1.0);
  EXPECT_LT(result.points[85].relative_intensity, 1.0);
}

// The first and last wavelengths with non-zero output.
std::pair<double, double> support(const SpectrumResult& result) {
  const auto nonzero = [](const spectrum_core::SpectrumPoint& p) {
    return p.relative_intensity != 0;
  };
  const auto first = std::ranges::find_if(result.points, nonzero);
  const auto last = std::ranges::find_if(result.points | std::views::reverse, nonzero);
  return {first->wavelength_nm, last->wavelength_nm};
}

TEST(BuiltinModel, OutputIsZeroWhereTheTemplateCoordinateLeavesItsRange) {
  // Narrow (9.25 nm at 440 nm, 1 mA): both grid ends map outside 380-780 nm on the template, and
  // the template's own zeros from 698 nm on show up as well.
  const SpectrumResult narrow = predict(440, 1);
  EXPECT_EQ(support(narrow), (std::pair{391.0, 667.0}));
  // Wide (17.76 nm at 530 nm, 10 mA): only the short end of the grid leaves the range; 780 nm
  // maps to about 629 nm on the template, short of its zeros.
  const SpectrumResult wide = predict(530, 10);
  EXPECT_EQ(support(wide), (std::pair{436.0, 780.0}));
  const auto inside =
      std::ranges::count_if(wide.points, [](const auto& p) { return p.relative_intensity > 0; });
  EXPECT_EQ(inside, 780 - 436 + 1);
}

}  // namespace
}  // namespace spectrum_io
