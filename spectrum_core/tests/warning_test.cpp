#include "spectrum_core/warning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spectrum_core/warning_json.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_core {
namespace {

std::string low_current_text(const std::string& current) {
  return "电流 " + current +
         " mA 低于 20 mA：半峰宽公式 FWHM(I) = 13.59 + 1.342·ln(I/20) 的原始说明只覆盖 I ≥ 20 "
         "mA，当前结果属于向下外推，可信度下降。";
}

std::string high_wavelength_text(const std::string& peak) {
  return "最终峰值波长 " + peak +
         " nm 高于 520 nm：源文档讨论的波长范围约到 520 nm，当前结果属于向上外推，且 InGaN "
         "体系在长波侧的波形展宽更剧烈，可信度进一步下降。";
}

TEST(ModelWarningConstructors, PairCodeSeverityAndMessage) {
  const ModelWarning single = ModelWarning::single_template_model();
  EXPECT_EQ(single.code, WarningCode::SingleTemplateModel);
  EXPECT_EQ(single.severity, WarningSeverity::Info);
  EXPECT_EQ(
      single.message,
      "模型仅基于一条约 448 nm 的 20 mA "
      "实测蓝光模板，其他波长与电流下的光谱形状均由该模板变形得到，属于工程近似而非独立实测。");

  const ModelWarning low = ModelWarning::low_current_extrapolation(10);
  EXPECT_EQ(low.code, WarningCode::LowCurrentExtrapolation);
  EXPECT_EQ(low.severity, WarningSeverity::Warning);
  EXPECT_EQ(low.message, low_current_text("10.000"));

  const ModelWarning high = ModelWarning::high_wavelength_extrapolation(530.25);
  EXPECT_EQ(high.code, WarningCode::HighWavelengthExtrapolation);
  EXPECT_EQ(high.severity, WarningSeverity::Warning);
  EXPECT_EQ(high.message, high_wavelength_text("530.250"));
}

TEST(ModelWarningConstructors, ShowValuesWithExactlyThreeDecimals) {
  EXPECT_EQ(ModelWarning::low_current_extrapolation(0.5).message, low_current_text("0.500"));
  EXPECT_EQ(ModelWarning::low_current_extrapolation(19.9996).message, low_current_text("20.000"));
  EXPECT_EQ(ModelWarning::high_wavelength_extrapolation(525).message,
            high_wavelength_text("525.000"));
}

TEST(WarningCodeText, NameAndTextFormDiffer) {
  struct Case {
    WarningCode code;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {WarningCode::SingleTemplateModel, "SingleTemplateModel", "SINGLE_TEMPLATE_MODEL"},
      {WarningCode::LowCurrentExtrapolation, "LowCurrentExtrapolation",
       "LOW_CURRENT_EXTRAPOLATION"},
      {WarningCode::HighWavelengthExtrapolation, "HighWavelengthExtrapolation",
       "HIGH_WAVELENGTH_EXTRAPOLATION"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name(c.code), c.name);
    EXPECT_EQ(to_string(c.code), c.text);
  }
  EXPECT_EQ(to_string(WarningSeverity::Info), "info");
  EXPECT_EQ(to_string(WarningSeverity::Warning), "warning");
}

TEST(WarningHasSeverity, NeedsCodeAndSeverityOnTheSameWarning) {
  const std::vector<ModelWarning> warnings{ModelWarning::single_template_model(),
                                           ModelWarning::low_current_extrapolation(19.5)};
  EXPECT_TRUE(warning_has_severity(warnings, WarningCode::LowCurrentExtrapolation,
                                   WarningSeverity::Warning));
  EXPECT_FALSE(
      warning_has_severity(warnings, WarningCode::LowCurrentExtrapolation, WarningSeverity::Info));
  EXPECT_FALSE(warning_has_severity(warnings, WarningCode::HighWavelengthExtrapolation,
                                    WarningSeverity::Warning));
  EXPECT_TRUE(
      warning_has_severity(warnings, WarningCode::SingleTemplateModel, WarningSeverity::Info));
  EXPECT_FALSE(warning_has_severity({}, WarningCode::SingleTemplateModel, WarningSeverity::Info));
}

TEST(ModelWarningJson, RoundTripsAndRejectsUnknownSpellings) {
  const ModelWarning warning = ModelWarning::high_wavelength_extrapolation(530);
  const auto json = to_json(warning);
  EXPECT_EQ(json.dump(),
            R"({"code":"HIGH_WAVELENGTH_EXTRAPOLATION","severity":"warning","message":)" +
                nlohmann::ordered_json(warning.message).dump() + "}");
  const auto tree = spectrum_text::parse_json(json.dump());
  ASSERT_TRUE(tree);
  EXPECT_EQ(model_warning_from_json(*tree).value(), warning);

  const auto bad_code = spectrum_text::parse_json(
      R"({"code":"LowCurrentExtrapolation","severity":"warning","message":""})");
  ASSERT_TRUE(bad_code);
  EXPECT_TRUE(model_warning_from_json(*bad_code).error().starts_with(
      "unknown variant `LowCurrentExtrapolation`, expected one of "
      "`SINGLE_TEMPLATE_MODEL`, `LOW_CURRENT_EXTRAPOLATION`, "
      "`HIGH_WAVELENGTH_EXTRAPOLATION` at line 1"));
  const auto bad_severity = spectrum_text::parse_json(
      R"({"code":"SINGLE_TEMPLATE_MODEL","severity":"Info","message":""})");
  ASSERT_TRUE(bad_severity);
  EXPECT_TRUE(model_warning_from_json(*bad_severity)
                  .error()
                  .starts_with("unknown variant `Info`, expected `info` or `warning` at line 1"));
}

}  // namespace
}  // namespace spectrum_core
