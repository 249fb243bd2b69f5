#include "spectrum_core/metrics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace spectrum_core {
namespace {

std::string failure_of(const std::expected<SpectrumMetrics, SpectrumError>& metrics) {
  if (metrics) return "(no failure)";
  const auto* failure = std::get_if<NumericalFailure>(&metrics.error());
  return failure ? failure->message : "(another variant) " + to_string(metrics.error());
}

TEST(ComputeMetrics, MeasuresATriangle) {
  const std::vector<double> w{0, 1, 2};
  const std::vector<double> v{0, 1, 0};
  const auto metrics = compute_metrics(450.5, 13.7, w, v);
  ASSERT_TRUE(metrics) << to_string(metrics.error());
  // The two doubles are stored as given, not measured.
  EXPECT_EQ(*metrics, (SpectrumMetrics{.requested_final_peak_nm = 450.5,
                                       .sampled_peak_nm = 1,
                                       .target_fwhm_nm = 13.7,
                                       .sampled_fwhm_nm = 1,
                                       .left_half_max_nm = 0.5,
                                       .right_half_max_nm = 1.5,
                                       .centroid_nm = 1,
                                       .sample_count = 3}));
}

TEST(ComputeMetrics, SamplesOnTheLevelAreCrossingsExceptTheStart) {
  const std::vector<double> w{0, 1, 2, 3, 4};
  const auto on_level = compute_metrics(0, 0, w, std::vector<double>{0.2, 0.5, 1, 0.5, 0.2});
  ASSERT_TRUE(on_level);
  EXPECT_EQ(on_level->left_half_max_nm, 1);
  EXPECT_EQ(on_level->right_half_max_nm, 3);
  EXPECT_EQ(on_level->sampled_fwhm_nm, 2);

  // Index 0 exactly on the level ends the left search; the right side interpolates from the
  // sample nearer the peak: (2 - 1) * ((0.5 - 1) / (0.3 - 1)) + 1.
  const auto first_on_level =
      compute_metrics(0, 0, std::vector<double>{0, 1, 2}, std::vector<double>{0.5, 1, 0.3});
  ASSERT_TRUE(first_on_level);
  EXPECT_EQ(first_on_level->left_half_max_nm, 0);
  EXPECT_EQ(first_on_level->right_half_max_nm, (2.0 - 1.0) * ((0.5 - 1.0) / (0.3 - 1.0)) + 1.0);
  EXPECT_NEAR(first_on_level->right_half_max_nm, 1.714285714, 1e-9);

  // A peak sample of exactly 0.5 (unnormalised input) is not its own crossing.
  const std::vector<double> flat{0.5, 0.5};
  EXPECT_EQ(half_max_crossing(std::vector<double>{0, 1}, flat, 1, -1), 0.0);
  EXPECT_EQ(half_max_crossing(std::vector<double>{0, 1}, flat, 1, +1), std::nullopt);
}

TEST(ComputeMetrics, LaterOfEqualMaximaIsThePeak) {
  // The dip below 0.5 between the maxima becomes the left crossing of the later one.
  const std::vector<double> w{0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> v{0, 1, 0.2, 0.2, 1, 0, 0};
  const auto metrics = compute_metrics(0, 0, w, v);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->sampled_peak_nm, 4);
  EXPECT_EQ(metrics->left_half_max_nm, (3.0 - 4.0) * ((0.5 - 1.0) / (0.2 - 1.0)) + 4.0);
  EXPECT_EQ(metrics->right_half_max_nm, 4.5);
}

TEST(ComputeMetrics, ReportsEachFailureWithItsMessage) {
  struct Case {
    std::vector<double> w;
    std::vector<double> v;
    const char* message;
  };
  std::vector<double> grid(401);
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = 380.0 + static_cast<double>(i);
  const Case cases[] = {
      {grid, std::vector<double>(400, 0.1), "光谱采样数组为空或长度不一致，无法计算指标"},
      {{1}, {1}, "光谱采样数组为空或长度不一致，无法计算指标"},
      {{}, {}, "光谱采样数组为空或长度不一致，无法计算指标"},
      {{0, 1}, {1, 0.2}, "无法在峰值左侧找到半高交点"},
      {{0, 1}, {0.2, 1}, "无法在峰值右侧找到半高交点"},
      {{0, 1, 2}, {0.8, 1, 0.9}, "无法在峰值左侧找到半高交点"},
      {{0, 1, 2}, {0, 0, 0}, "无法在峰值左侧找到半高交点"},
      {{0, 1, NAN}, {0, 0.2, 1}, "采样峰值不是有限数"},
      // Crossings at about 0.9166667 and 1.0833333, but the area is -4.
      {{0, 1, 2}, {-5, 1, -5}, "光谱积分面积为 0 或非有限值，无法计算质心"},
      // Wavelengths running backwards put the crossings on the wrong sides of the peak.
      {{2, 1, 0}, {0, 1, 0}, "半高交点与采样峰值的顺序异常"},
      // Areas beyond the double range: the sum of the weights, or only the weighted sum.
      {{-1.7e308, 0, 1, 1.7e308}, {0.4, 1, 1, 0.4}, "光谱积分面积为 0 或非有限值，无法计算质心"},
      {{0, 1, 1e308}, {0, 1, 0.2}, "质心不是有限数"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(compute_metrics(0, 0, c.w, c.v)), c.message);
  }
}

TEST(HalfMaxCrossing, OnlyDirectionsMinusOneAndOneSearch) {
  const std::vector<double> w{0, 1, 2};
  const std::vector<double> v{0, 1, 0};
  EXPECT_EQ(half_max_crossing(w, v, 1, -1), 0.5);
  EXPECT_EQ(half_max_crossing(w, v, 1, 1), 1.5);
  EXPECT_EQ(half_max_crossing(w, v, 1, 0), std::nullopt);
  EXPECT_EQ(half_max_crossing(w, v, 1, 2), std::nullopt);
  EXPECT_EQ(half_max_crossing(w, v, 1, -2), std::nullopt);
  // Outside the contract: no crossing instead of reading past the lists.
  EXPECT_EQ(half_max_crossing(w, v, 3, -1), std::nullopt);
  EXPECT_EQ(half_max_crossing(w, std::vector<double>{0, 1}, 1, 1), std::nullopt);
}

}  // namespace
}  // namespace spectrum_core
