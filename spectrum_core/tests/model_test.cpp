#include "spectrum_core/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "spectrum_core/model_json.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// An asymmetric band peaking at 448 nm, steeper on the short-wavelength side like an InGaN
// emission, sampled every nm from 380 to 780 nm with slightly negative noise in the far tail.
PreparedTemplate band_template() {
  TemplateData data;
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double wavelength = spectrum_grid::first_nm + static_cast<double>(i);
    const double sigma = wavelength < 448 ? 4.5 : 6.5;
    const double value = std::exp(-0.5 * std::pow((wavelength - 448) / sigma, 2));
    data.wavelengths_nm.push_back(wavelength);
    data.intensities.push_back(wavelength >= 700 ? -3e-9 : value);
  }
  auto prepared = PreparedTemplate::prepare(data);
  EXPECT_TRUE(prepared);
  return *prepared;
}

SpectrumRequest request_for(double final_peak_nm, double current_ma) {
  SpectrumRequest request;
  request.final_peak_nm = final_peak_nm;
  request.current_ma = current_ma;
  return request;
}

TEST(TargetFwhm, MatchesTheWidthFormulaToTheLastDigit) {
  struct Case {
    double peak_nm;
    double current_ma;
    double q_nm;
  };
  const Case cases[] = {
      {447.53, 20, 13.59},          {450, 20, 13.740425366062425}, {450, 100, 15.924198225220954},
      {530, 10, 17.75555109886016}, {440, 1, 9.25040202994585},    {540, 500, 26.075478361506455},
  };
  const InGanBlueV1Model model(band_template());
  for (const auto& c : cases) {
    EXPECT_EQ(target_fwhm_nm(c.peak_nm, c.current_ma), c.q_nm) << c.peak_nm << " " << c.current_ma;
    const auto result = model.predict(request_for(c.peak_nm, c.current_ma));
    ASSERT_TRUE(result) << to_string(result.error());
    EXPECT_EQ(result->metrics.target_fwhm_nm, c.q_nm);
    EXPECT_EQ(result->metrics.requested_final_peak_nm, c.peak_nm);
  }
}

TEST(Predict, ChecksTheRequestInOrder) {
  struct Case {
    double peak_nm;
    double current_ma;
    SamplingConfig sampling;
    const char* text;
  };
  const SamplingConfig standard;
  const Case cases[] = {
      {440, 1, standard, ""},
      {540, 500, standard, ""},
      {439.999, 20, standard, "最终峰值波长 439.999 nm 超出合法范围 440–540 nm"},
      {540.0000001, 20, standard, "最终峰值波长 540.0000001 nm 超出合法范围 440–540 nm"},
      {450, 0.5, standard, "电流 0.5 mA 超出合法范围 1–500 mA"},
      {450, 500.5, standard, "电流 500.5 mA 超出合法范围 1–500 mA"},
      {nan, 0.5, standard, "输入 final_peak_nm 的值 NaN 不是有限数"},
      {600, nan, standard, "输入 current_ma 的值 NaN 不是有限数"},
      {-inf, 20, standard, "输入 final_peak_nm 的值 -inf 不是有限数"},
      {600, 0.5, standard, "最终峰值波长 600 nm 超出合法范围 440–540 nm"},
      {450, 0.5, {0, 1, 0.3}, "电流 0.5 mA 超出合法范围 1–500 mA"},
      {450, 20, {380, 780, 1.0000001}, "不支持的采样配置：V1 固定 380–780 nm、步长 1 nm"},
      {450, 20, {380.0, 781, 1}, "不支持的采样配置：V1 固定 380–780 nm、步长 1 nm"},
      {450, 20, {379.99999999999994, 780, 1}, "不支持的采样配置：V1 固定 380–780 nm、步长 1 nm"},
  };
  const InGanBlueV1Model model(band_template());
  for (const auto& c : cases) {
    SpectrumRequest request = request_for(c.peak_nm, c.current_ma);
    request.sampling = c.sampling;
    const auto result = model.predict(request);
    EXPECT_EQ(result ? std::string() : to_string(result.error()), c.text)
        << c.peak_nm << " " << c.current_ma;
  }
}

TEST(Predict, RaisesWarningsInOrder) {
  struct Case {
    double peak_nm;
    double current_ma;
    std::vector<ModelWarning> warnings;
  };
  const Case cases[] = {
      {450, 20, {ModelWarning::single_template_model()}},
      {520, 20, {ModelWarning::single_template_model()}},
      {530,
       19.5,
       {ModelWarning::single_template_model(), ModelWarning::low_current_extrapolation(19.5),
        ModelWarning::high_wavelength_extrapolation(530)}},
      {520.5,
       500,
       {ModelWarning::single_template_model(), ModelWarning::high_wavelength_extrapolation(520.5)}},
  };
  const InGanBlueV1Model model(band_template());
  for (const auto& c : cases) {
    const auto result = model.predict(request_for(c.peak_nm, c.current_ma));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->warnings, c.warnings) << c.peak_nm << " " << c.current_ma;
  }

  const auto result = model.predict(request_for(530, 19.5));
  ASSERT_TRUE(result);
  EXPECT_NE(result->warnings[1].message.find("电流 19.500 mA"), std::string::npos);
  EXPECT_NE(result->warnings[2].message.find("最终峰值波长 530.000 nm"), std::string::npos);
  EXPECT_TRUE(warning_has_severity(result->warnings, WarningCode::LowCurrentExtrapolation,
                                   WarningSeverity::Warning));
  EXPECT_FALSE(warning_has_severity(result->warnings, WarningCode::LowCurrentExtrapolation,
                                    WarningSeverity::Info));
}

TEST(Predict, ShiftsAndStretchesTheTemplateOntoTheStandardGrid) {
  const PreparedTemplate band = band_template();
  const InGanBlueV1Model model(band);
  const auto result = model.predict(request_for(470, 100));
  ASSERT_TRUE(result) << to_string(result.error());

  EXPECT_EQ(result->metadata, model.metadata());
  EXPECT_EQ(result->request, request_for(470, 100));
  ASSERT_EQ(result->points.size(), spectrum_grid::count);
  EXPECT_EQ(result->metrics.sample_count, spectrum_grid::count);
  std::vector<double> wavelengths;
  std::vector<double> intensities;
  for (const SpectrumPoint& point : result->points) {
    wavelengths.push_back(point.wavelength_nm);
    intensities.push_back(point.relative_intensity);
  }
  EXPECT_EQ(wavelengths, SamplingConfig{}.grid());
  // A whole-number peak lands on the template's peak sample, which is exactly 1.
  EXPECT_EQ(result->points[470 - 380].relative_intensity, 1.0);
  EXPECT_EQ(*std::ranges::max_element(intensities), 1.0);
  EXPECT_TRUE(std::ranges::all_of(intensities, [](double v) { return v >= 0; }));
  EXPECT_EQ(result->metrics.sampled_peak_nm, 470);

  // The measured width follows the target (not exactly: the template is resampled) and the
  // band's asymmetry scales with it: the centroid sits right of the peak by the template's
  // offset times Q / S.
  const double q = target_fwhm_nm(470, 100);
  EXPECT_NEAR(result->metrics.sampled_fwhm_nm, q, 0.1);
  EXPECT_NE(result->metrics.sampled_fwhm_nm, q);
  std::vector<double> template_intensities = band.intensities;
  double numerator = 0;
  double denominator = 0;
  for (std::size_t i = 0; i < template_intensities.size(); ++i) {
    numerator += band.wavelengths_nm[i] * template_intensities[i];
    denominator += template_intensities[i];
  }
  const double template_offset = numerator / denominator - band.peak_nm;
  EXPECT_GT(template_offset, 0.5);
  EXPECT_NEAR(result->metrics.centroid_nm - 470, template_offset * q / band.fwhm_nm, 0.05);

  // More current, wider band; the same request, the same bits.
  const auto wider = model.predict(request_for(470, 400));
  ASSERT_TRUE(wider);
  EXPECT_GT(wider->metrics.sampled_fwhm_nm, result->metrics.sampled_fwhm_nm + 1.5);
  EXPECT_NEAR(wider->metrics.sampled_fwhm_nm, target_fwhm_nm(470, 400), 0.1);
  EXPECT_EQ(model.predict(request_for(470, 100)).value(), *result);
}

TEST(Predict, FractionalPeakPeaksAtANeighbouringGridPoint) {
  const InGanBlueV1Model model(band_template());
  const auto result = model.predict(request_for(465.5, 60));
  ASSERT_TRUE(result);
  const double peak = result->metrics.sampled_peak_nm;
  EXPECT_TRUE(peak == 465 || peak == 466) << peak;
  EXPECT_EQ(result->points[static_cast<std::size_t>(peak - 380)].relative_intensity, 1.0);
}

TEST(Predict, RefusesATemplateThatCannotBeStretched) {
  PreparedTemplate broken = band_template();
  broken.fwhm_nm = 0;
  EXPECT_EQ(to_string(InGanBlueV1Model(broken).predict(request_for(450, 20)).error()),
            "数值计算失败：模板实测半峰宽非正数，无法变形模板");
  broken.fwhm_nm = nan;
  EXPECT_EQ(to_string(InGanBlueV1Model(broken).predict(request_for(450, 20)).error()),
            "数值计算失败：模板实测半峰宽非正数，无法变形模板");

  // A template far from the grid's reach leaves every output sample at 0.
  PreparedTemplate far = band_template();
  for (double& w : far.wavelengths_nm) w += 10000;
  far.peak_nm = 448;
  EXPECT_EQ(to_string(InGanBlueV1Model(far).predict(request_for(450, 20)).error()),
            "数值计算失败：生成光谱的最大强度为 0，无法做峰值归一化");
}

TEST(ModelMetadata, CarriesTheModelConstantsAndRoundTripsAsJson) {
  const ModelMetadata metadata = InGanBlueV1Model(band_template()).metadata();
  EXPECT_EQ(metadata.model_id, "ingan.blue.v1");
  EXPECT_EQ(metadata.model_version, "1.0.0");
  EXPECT_EQ(metadata.dataset_id, "ingan_blue_20ma_baseline");
  EXPECT_EQ(metadata.model_kind, "single_template_linear_stretch");
  EXPECT_EQ(metadata.description,
            "基于单一约 448 nm、20 mA 实测 InGaN 蓝光模板的工程近似模型：电流经 "
            "FWHM_blue(I)=13.59+1.342·ln(I/20) 只改变光谱宽度；目标宽度按 "
            "FWHM_target=FWHM_blue·(峰值/447.53)² 推广；光谱形状由模板横轴线性伸缩平移得到并做峰值"
            "归一化。输出为相对强度，不代表绝对辐射功率，不含结温模型。");
  const auto json = to_json(metadata);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"model_id", "model_version", "dataset_id", "model_kind",
                                            "description"}));
  const auto tree = spectrum_text::parse_json(json.dump());
  ASSERT_TRUE(tree);
  EXPECT_EQ(model_metadata_from_json(*tree).value(), metadata);
}

}  // namespace
}  // namespace spectrum_core
