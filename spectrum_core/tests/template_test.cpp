#include "spectrum_core/template.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace spectrum_core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::string text_of(const std::expected<void, SpectrumError>& result) {
  return result ? "(valid)" : to_string(result.error());
}

std::string text_of(const std::expected<PreparedTemplate, SpectrumError>& result) {
  return result ? "(prepared)" : to_string(result.error());
}

TEST(TemplateDataValidate, ReportsTheFirstFaultInOrder) {
  struct Case {
    TemplateData data;
    const char* text;
  };
  const Case cases[] = {
      {{{400, 401, 402}, {0, 1, 0}}, "(valid)"},
      {{{400}, {1}}, "参考模板数据无效：模板至少需要 2 个采样点"},
      {{{400}, {1, 2}}, "参考模板数据无效：模板至少需要 2 个采样点"},
      {{{400, 401}, {1}}, "参考模板数据无效：波长与强度数组长度不一致"},
      {{{400, 400}, {0, 1}}, "参考模板数据无效：波长数组必须严格递增，第 1 点 400 未大于前一点"},
      {{{400, 401, 402, 403, 404}, {0, 1, 0, nan, 0}},
       "参考模板数据无效：第 3 点强度 NaN 不是有限数"},
      {{{400, inf}, {0, 1}}, "参考模板数据无效：第 1 点波长 inf 不是有限数"},
      // Index 1 is checked whole (its wavelength, intensity, order) before index 2.
      {{{400, 399.5, nan}, {0, 1, 0}},
       "参考模板数据无效：波长数组必须严格递增，第 1 点 399.5 未大于前一点"},
      {{{400, 401, 400}, {0, -inf, 0}}, "参考模板数据无效：第 1 点强度 -inf 不是有限数"},
      {{{400, 401, 402}, {0, 1, nan}}, "参考模板数据无效：第 2 点强度 NaN 不是有限数"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(c.data.validate()), c.text);
    // prepare passes the check's error on unchanged.
    if (!c.data.validate()) {
      EXPECT_EQ(text_of(PreparedTemplate::prepare(c.data)), c.text);
    }
  }
}

TEST(PreparedTemplatePrepare, CleansNormalisesAndMeasures) {
  // Noise below zero, a positive value however small is kept, the peak scales to exactly 1.
  const TemplateData data{{440, 441, 442, 443, 444, 445}, {-1e-9, 1e-300, 2, 4, 1, -0.0}};
  const TemplateData before = data;
  const auto prepared = PreparedTemplate::prepare(data);
  ASSERT_TRUE(prepared) << to_string(prepared.error());
  EXPECT_EQ(data, before);
  EXPECT_EQ(prepared->wavelengths_nm, data.wavelengths_nm);
  EXPECT_EQ(prepared->intensities, (std::vector<double>{0, 1e-300 / 4, 0.5, 1, 0.25, 0}));
  EXPECT_FALSE(std::signbit(prepared->intensities[0]));
  EXPECT_FALSE(std::signbit(prepared->intensities[5]));
  EXPECT_EQ(prepared->peak_nm, 443);
  // Left: 442 lies exactly on the level; right: (444 - 443) * ((0.5 - 1) / (0.25 - 1)) + 443.
  EXPECT_EQ(prepared->fwhm_nm, ((444.0 - 443.0) * ((0.5 - 1.0) / (0.25 - 1.0)) + 443.0) - 442.0);
}

TEST(PreparedTemplatePrepare, SampleOnTheLevelTwoPlacesLeftOfThePeakIsTheCrossing) {
  const auto prepared = PreparedTemplate::prepare({{10, 11, 12, 13, 14}, {0.1, 0.5, 0.7, 1, 0}});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->fwhm_nm, 13.5 - 11);
}

TEST(PreparedTemplatePrepare, LastOfEqualMaximaIsThePeak) {
  std::vector<double> w(12);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = 500.0 + static_cast<double>(i);
  const auto prepared =
      PreparedTemplate::prepare({w, {0, 0.2, 0.6, 0.9, 0.8, 2, 0.7, 0.4, 0.3, 2, 0.2, 0}});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->peak_nm, 509);
  // Measured from the second maximum: the dip to 0.15 (0.3 / 2) just before it holds the left
  // crossing, although the first maximum lies further left.
  const double left = (508.0 - 509.0) * ((0.5 - 1.0) / (0.15 - 1.0)) + 509.0;
  const double right = (510.0 - 509.0) * ((0.5 - 1.0) / (0.1 - 1.0)) + 509.0;
  EXPECT_EQ(prepared->fwhm_nm, right - left);
}

TEST(PreparedTemplatePrepare, ReportsNumericalFailures) {
  struct Case {
    TemplateData data;
    const char* text;
  };
  const Case cases[] = {
      {{{1, 2, 3}, {0, -1, -0.0}}, "数值计算失败：模板最大强度为 0 或非有限值，无法做峰值归一化"},
      {{{1, 2, 3}, {1, 0.6, 0.1}}, "数值计算失败：无法在峰值左侧找到半高交点"},
      {{{1, 2, 3}, {0.1, 0.6, 1}}, "数值计算失败：无法在峰值右侧找到半高交点"},
      // Never falls to half on the right.
      {{{1, 2, 3, 4}, {0.1, 1, 0.8, 0.6}}, "数值计算失败：无法在峰值右侧找到半高交点"},
      {{{1, 2, 3, 4}, {0.6, 0.7, 1, 0.1}}, "数值计算失败：无法在峰值左侧找到半高交点"},
      // Valid wavelengths whose distance overflows: the left crossing comes out as -inf.
      {{{-1.7e308, 1.7e308, 1.75e308}, {0.2, 1, 0.2}},
       "数值计算失败：半高交点顺序异常，无法计算实测 FWHM"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(PreparedTemplate::prepare(c.data)), c.text);
}

TEST(PreparedTemplateSample, ReadsLinearlyInsideAndZeroOutside) {
  std::vector<double> w;
  std::vector<double> v;
  for (int i = 0; i <= 400; ++i) {
    w.push_back(380.0 + i);
    // A smooth band peaking at 448 nm, with noise-like negatives in the far tail.
    v.push_back(i > 350 ? -1e-8 : std::exp(-0.5 * std::pow((380.0 + i - 448.0) / 6.0, 2)) + 0.01);
  }
  const auto prepared = PreparedTemplate::prepare({w, v});
  ASSERT_TRUE(prepared) << to_string(prepared.error());
  const auto& t = *prepared;
  EXPECT_EQ(t.peak_nm, 448);
  EXPECT_EQ(t.sample(448), 1.0);
  EXPECT_EQ(t.sample(380), t.intensities.front());
  EXPECT_GT(t.sample(380), 0);
  EXPECT_EQ(t.sample(780), t.intensities.back());
  EXPECT_EQ(t.sample(379.999), 0);
  EXPECT_EQ(t.sample(780.001), 0);
  EXPECT_EQ(t.sample(nan), 0);
  EXPECT_EQ(t.sample(-inf), 0);
  EXPECT_DOUBLE_EQ(t.sample(450.5), (t.intensities[70] + t.intensities[71]) / 2);
  // A Gaussian of sigma 6 nm (plus a small floor) is about 2.3548 * 6 nm wide at half maximum.
  EXPECT_NEAR(t.fwhm_nm, 2.3548 * 6, 0.15);
}

}  // namespace
}  // namespace spectrum_core
