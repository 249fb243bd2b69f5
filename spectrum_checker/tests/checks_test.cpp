#include "spectrum_checker/checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "spectrum_checker/checks_json.hpp"
#include "spectrum_text/json_write.hpp"
#include "test_support.hpp"

namespace spectrum_checker {
namespace {

using testing::on_grid;
using testing::spikes;

double gaussian(double nm, double centre_nm, double sigma_nm) {
  const double x = (nm - centre_nm) / sigma_nm;
  return std::exp(-0.5 * x * x);
}

// A KSF-type LCD white: InGaN blue, InGaN green and the narrow red line of the phosphor.
WhiteSpectrum lcd_white() {
  return on_grid([](double nm) {
    return gaussian(nm, 450, 9) + 0.75 * gaussian(nm, 532, 16) + 0.8 * gaussian(nm, 631, 3);
  });
}

// The document the pipeline hands over: compact, spectrum first, integer wavelengths.
std::string document(const WhiteSpectrum& s) {
  nlohmann::ordered_json doc;
  doc["spectrum"] = s.values;
  nlohmann::ordered_json wavelengths = nlohmann::ordered_json::array();
  for (double nm : s.wavelengths) wavelengths.push_back(static_cast<int>(nm));
  doc["wavelengths"] = wavelengths;
  return doc.dump();
}

TEST(JudgeText, RendersTheGoldenReportOfAnLcdWhite) {
  // With a negative and a null sample at the red end, as a measured file may hold them.
  std::string text = document(lcd_white());
  const std::size_t spectrum_end = text.find(']');
  const std::size_t last = text.rfind(',', spectrum_end);
  const std::size_t second_last = text.rfind(',', last - 1);
  text = text.substr(0, second_last) + ",-1e-6,null" + text.substr(spectrum_end);
  auto report = judge_text(text, JudgeConfig{});
  ASSERT_TRUE(report.has_value()) << to_string(report.error());
  EXPECT_EQ(report->render_text(), test_data::report_golden);
}

TEST(JudgeText, WrapsEachFailureWithItsPrefix) {
  struct Case {
    std::string text;
    bool json_error;
    const char* message;
  };
  const std::string zeros = R"({"spectrum": [0, 0, 0, null, -1]})";
  const Case cases[] = {
      {"{}", true, "JSON 解析失败：missing field `spectrum` at line 1 column 2"},
      {R"({"spectrum": [1, 2)", true, ""},
      {R"({"spectrum": []})", false, "输入数据不合法：强度数组（spectrum）为空。"},
      {R"({"spectrum": [1, 2], "wavelengths": [381, 780]})", false,
       "输入数据不合法：波长范围 381–780 nm 未覆盖标准判定范围 380–780 nm，无法观测全部判定波段。"},
      {zeros, false, "输入数据不合法：光谱强度全为 0，无法判定。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto report = judge_text(c.text, JudgeConfig{});
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(std::holds_alternative<Json>(report.error()), c.json_error);
    const std::string text = to_string(report.error());
    if (c.json_error && *c.message == '\0') {
      EXPECT_TRUE(text.starts_with("JSON 解析失败：")) << text;
    } else {
      EXPECT_EQ(text, c.message);
    }
  }
}

TEST(JudgeSpectrum, RefusesAnAllZeroSpectrumBeforeJudging) {
  auto report = judge_spectrum(on_grid([](double) { return 0.0; }), JudgeConfig{});
  ASSERT_FALSE(report.has_value());
  ASSERT_TRUE(std::holds_alternative<Invalid>(report.error()));
  EXPECT_EQ(std::get<Invalid>(report.error()).message, "光谱强度全为 0，无法判定。");
}

TEST(Judge, WarnsAboutCorrectedSamplesInOrderAndJudgesThemAsZero) {
  WhiteSpectrum s = lcd_white();
  std::string text = document(s);
  // One null and two negatives in place of the samples at 380, 381 and 382 nm.
  const std::string head = R"({"spectrum":[)";
  const std::size_t third_comma = text.find(',', text.find(',', text.find(',') + 1) + 1);
  text = head + "null,-1,-0.5" + text.substr(third_comma);
  auto report = judge_text(text, JudgeConfig{});
  ASSERT_TRUE(report.has_value()) << to_string(report.error());
  EXPECT_EQ(report->warnings,
            (std::vector<std::string>{"输入含 1 个空值（null），按 0 计入求和、不参与峰值搜索。",
                                      "输入含 2 个负值，已截断为 0。"}));
  s.values[0] = s.values[1] = s.values[2] = 0;
  s.null_count = 1;
  s.negative_count = 2;
  const Report direct = judge(s, JudgeConfig{});
  EXPECT_EQ(report->render_text(), direct.render_text());
  EXPECT_EQ(to_json(report->metrics), to_json(direct.metrics));
}

TEST(Judge, UvEdgeAtExactlyTheLimitPassesAndAHairAboveFails) {
  struct Case {
    double uv;
    bool passed;
    const char* detail;
  };
  const Case cases[] = {
      {1.0, true, "UV 端点检查：380–384 nm 最大值 / 全谱峰值 = 0.1000%（上限 0.10%）→ ✓"},
      {std::nextafter(1.0, 2.0), false,
       "UV 端点检查：380–384 nm 最大值 / 全谱峰值 = 0.1000%（上限 0.10%）→ ✗"},
      {1.5, false, "UV 端点检查：380–384 nm 最大值 / 全谱峰值 = 0.1500%（上限 0.10%）→ ✗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uv);
    const Report r =
        judge(spikes({{384, c.uv}, {450, 1000}, {530, 700}, {630, 700}}), JudgeConfig{});
    const CheckItem& item = r.checks[0];
    EXPECT_EQ(item.details[0], c.detail);
    EXPECT_TRUE(item.summary.starts_with(c.passed ? "无 UV（端点法）✓；" : "无 UV（端点法）✗；"));
  }
}

// On the standard grid the bands are found by bisection and the whole-spectrum sums made in one
// pass; a spectrum with one more wavelength (not the standard grid, the same 401 samples) takes
// the band scans of WhiteSpectrum. Both must give the same report, whatever the bands.
TEST(Judge, TheStandardGridGivesWhatTheBandScansGive) {
  const auto with_config = [](auto change) {
    JudgeConfig c;
    change(c);
    return c;
  };
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const JudgeConfig configs[] = {
      JudgeConfig{},
      // Edges a hair inside and outside the 1e-9 nm tolerance, and between samples.
      with_config([](JudgeConfig& c) {
        c.hazard_band = {415 + 1e-9, 460 - 2e-9};
        c.uv_edge_band = {380.5, 383.999999999};
        c.blue_band = {420.25, 470.75};
      }),
      // Empty, reversed and NaN bands; bands reaching past the grid.
      with_config([](JudgeConfig& c) {
        c.hazard_band = {460, 415};
        c.green_band = {nan, 580};
        c.red_band = {580, nan};
        c.hazard_ref_band = {300, 900};
        c.uv_edge_band = {200, 379};
        c.blue_half_width_nm = 500;
      }),
  };
  const WhiteSpectrum spectra[] = {lcd_white(), spikes({{400, 3}, {450, 1}, {460, 3}, {700, 2}})};
  for (const WhiteSpectrum& s : spectra) {
    WhiteSpectrum scanned = s;
    scanned.wavelengths.push_back(781);
    for (const JudgeConfig& c : configs) {
      const Report fast = judge(s, c);
      const Report scan = judge(scanned, c);
      ASSERT_EQ(fast.checks.size(), scan.checks.size());
      for (std::size_t i = 0; i < fast.checks.size(); ++i) {
        EXPECT_EQ(fast.checks[i].summary, scan.checks[i].summary);
        EXPECT_EQ(fast.checks[i].details, scan.checks[i].details);
        EXPECT_EQ(fast.checks[i].passed, scan.checks[i].passed);
      }
      // Bit for bit: the JSON of the metrics writes every double in its shortest exact form.
      EXPECT_EQ(to_json(fast.metrics).dump(), to_json(scan.metrics).dump());
    }
  }
}

// The standard configuration's texts are written once per process; another configuration must
// still see its own numbers, and the standard one its own afterwards.
TEST(Judge, MessagesShowTheNumbersOfTheConfigurationJudgedWith) {
  JudgeConfig other;
  other.blue_band = {410, 490};
  other.hazard_band = {420, 455};
  other.peak_ratio_max = 2.5;
  other.illuminance_lx = 250;
  const Report r = judge(lcd_white(), other);
  EXPECT_EQ(r.checks[2].details[0],
            "蓝光区间：410–490 nm；绿峰区间：500–580 nm；红峰区间：580–780 nm");
  EXPECT_EQ(r.checks[2].details[1], "两个比值（蓝/绿、蓝/红）必须同时 ≤ 2.5 才判 ✓");
  EXPECT_TRUE(r.checks[3].summary.starts_with("420–455 nm / 400–500 nm = ")) << r.checks[3].summary;
  EXPECT_TRUE(r.notes[1].starts_with("RG0 为相对光谱简化评估（假设 250 lx @ 200 mm")) << r.notes[1];

  const Report standard = judge(lcd_white(), JudgeConfig{});
  EXPECT_EQ(standard.checks[2].details[1], "两个比值（蓝/绿、蓝/红）必须同时 ≤ 1.8 才判 ✓");
  EXPECT_TRUE(standard.checks[3].summary.starts_with("415–460 nm / 400–500 nm = "));
}

TEST(Judge, HazardEfficacyIsComparedWithTheLimitOfTheAssumedViewing) {
  const Report r = judge(lcd_white(), JudgeConfig{});
  // 100 W m^-2 sr^-1 over the luminance 500 lx * (0.2 m)^2 / (pi * (0.005 m)^2).
  EXPECT_NEAR(r.metrics.kb_rg0_limit, 3.927e-4, 1e-8);
  JudgeConfig far;
  far.distance_mm = 400;  // four times the luminance, a quarter of the limit
  EXPECT_NEAR(judge(lcd_white(), far).metrics.kb_rg0_limit, r.metrics.kb_rg0_limit / 4, 1e-15);

  // Light above 700 nm only: seen by the eye, no hazard weight.
  const Report deep_red = judge(spikes({{750, 1.0}, {780, 0.5}}), JudgeConfig{});
  EXPECT_EQ(deep_red.metrics.kb_blue_hazard, 0.0);
  EXPECT_TRUE(deep_red.checks[0].details[1].ends_with("→ ✓")) << deep_red.checks[0].details[1];

  // Nothing on the V(lambda) table: K_B cannot be formed and the hazard test fails.
  WhiteSpectrum beyond;
  beyond.wavelengths = {790, 800};
  beyond.values = {1, 1};
  const Report dark = judge(beyond, JudgeConfig{});
  EXPECT_TRUE(std::isinf(dark.metrics.kb_blue_hazard));
  EXPECT_EQ(dark.checks[0].details[1],
            "RG0 蓝光危害（简化）：光谱光视效能之和为 0，无法计算 K_B → ✗");
  EXPECT_FALSE(dark.checks[0].passed);
}

TEST(Judge, HazardEfficacyOfExactlyTheLimitPassesAndAHairAboveFails) {
  // A viewing whose luminance is exactly 1 cd/m^2 (pi lx, a 1 m disc seen from 1 m), so the
  // limit on K_B is the radiance limit itself and can be set to the white's K_B exactly.
  JudgeConfig unit;
  unit.illuminance_lx = std::numbers::pi;
  unit.distance_mm = 1000;
  unit.source_radius_mm = 1000;
  const double kb = judge(lcd_white(), unit).metrics.kb_blue_hazard;
  unit.lb_limit = kb;
  const Report at_limit = judge(lcd_white(), unit);
  ASSERT_EQ(at_limit.metrics.kb_rg0_limit, kb);
  EXPECT_TRUE(at_limit.checks[0].passed);
  EXPECT_TRUE(at_limit.checks[0].details[1].ends_with("→ ✓")) << at_limit.checks[0].details[1];

  unit.lb_limit = std::nextafter(kb, 0.0);
  const Report above = judge(lcd_white(), unit);
  EXPECT_FALSE(above.checks[0].passed);
  EXPECT_TRUE(above.checks[0].details[1].ends_with("→ ✗")) << above.checks[0].details[1];
}

TEST(Judge, BlueWindowIsCentredOnTheBluePeakAndClampedAt380) {
  // Peak at 450 nm: the window 430..470 nm holds 41 samples of 1 and the peak's extra 9.
  const Report centred =
      judge(on_grid([](double nm) { return nm == 450 ? 10.0 : 1.0; }), JudgeConfig{});
  EXPECT_EQ(centred.checks[1].details[0],
            "带宽内能量和 = 50.000000，全谱（380–780 nm）能量和 = 410.000000");
  EXPECT_EQ(centred.checks[1].summary,
            "蓝峰 10.000@450 nm，430–470 nm 能量占比 12.20%（上限 18%，不得超过）→ ✓");

  // The spectrum's largest value lies at 390 nm, outside the blue band: the blue peak is the first
  // sample of the flat band, 400 nm, and its window 380..420 nm is clamped at the grid's start.
  const Report clamped =
      judge(on_grid([](double nm) { return nm == 390 ? 5.0 : 1.0; }), JudgeConfig{});
  EXPECT_EQ(clamped.metrics.blue_peak_nm, 400.0);
  EXPECT_EQ(clamped.checks[1].summary,
            "蓝峰 1.000@400 nm，380–420 nm 能量占比 11.11%（上限 18%，不得超过）→ ✓");
  EXPECT_EQ(clamped.checks[1].details[1], "蓝光区间：400–500 nm，带宽半宽 ±20 nm");
}

TEST(Judge, PeakRatioOfExactlyTheLimitPassesAndAboveFails) {
  const Report at_limit = judge(spikes({{450, 1.8}, {530, 1.0}, {630, 1.0}}), JudgeConfig{});
  EXPECT_EQ(at_limit.metrics.blue_green_ratio, 1.8);
  EXPECT_TRUE(at_limit.checks[2].passed);
  EXPECT_EQ(at_limit.checks[2].summary,
            "蓝峰 1.800@450 nm / 绿峰 1.000@530 nm = 1.800 ✓；蓝峰 / 红峰 1.000@630 nm = 1.800 ✓"
            "（上限 1.8，均不得超过）→ ✓");
  EXPECT_EQ(
      at_limit.checks[2].details,
      (std::vector<std::string>{"蓝光区间：400–500 nm；绿峰区间：500–580 nm；红峰区间：580–780 nm",
                                "两个比值（蓝/绿、蓝/红）必须同时 ≤ 1.8 才判 ✓"}));

  const Report above = judge(spikes({{450, 1.8}, {530, 0.9999999}, {630, 2.0}}), JudgeConfig{});
  EXPECT_FALSE(above.checks[2].passed);
  EXPECT_EQ(above.checks[2].summary,
            "蓝峰 1.800@450 nm / 绿峰 1.000@530 nm = 1.800 ✗；蓝峰 / 红峰 2.000@630 nm = 0.900 ✓"
            "（上限 1.8，均不得超过）→ ✗");
}

TEST(Judge, NoEnergyFrom580NmMakesTheBlueRedRatioInfiniteAndNullInJson) {
  const WhiteSpectrum s = on_grid(
      [](double nm) { return nm < 580 ? gaussian(nm, 450, 9) + gaussian(nm, 530, 15) : 0.0; });
  const Report r = judge(s, JudgeConfig{});
  EXPECT_TRUE(std::isinf(r.metrics.blue_red_ratio));
  EXPECT_EQ(r.metrics.red_peak_nm, 580.0);
  EXPECT_EQ(r.metrics.red_peak_value, 0.0);
  EXPECT_FALSE(r.checks[2].passed);
  EXPECT_NE(r.checks[2].summary.find("蓝峰 / 红峰 0.000@580 nm = inf ✗"), std::string::npos)
      << r.checks[2].summary;

  const std::string json = spectrum_text::write_json(to_json(r), spectrum_text::JsonStyle::Compact);
  EXPECT_NE(json.find(R"("blue_red_ratio":null,)"), std::string::npos) << json;
  // Keys sorted at every level; counts as integers.
  const auto parsed = nlohmann::ordered_json::parse(json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"checks", "metrics", "notes", "passed", "passed_count",
                                            "points", "total", "warnings"}));
  keys.clear();
  for (const auto& [key, value] : parsed["checks"][2].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"details", "id", "passed", "summary", "title"}));
  keys.clear();
  for (const auto& [key, value] : parsed["metrics"].items()) keys.push_back(key);
  EXPECT_EQ(keys.size(), 13u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_NE(json.find(R"("passed":false,"passed_count":)"), std::string::npos);
  EXPECT_NE(json.find(R"("points":401,"total":4,"warnings":[]})"), std::string::npos) << json;
  EXPECT_EQ(parsed["checks"][2]["id"], "要求3");
}

TEST(Judge, HazardShareOfExactly45PercentFailsAndBelowPasses) {
  struct Case {
    double inside;   // at 440 nm, in 415..460
    double outside;  // at 405 nm, in 400..500 only
    bool passed;
    const char* summary;
  };
  const Case cases[] = {
      {45, 55, false, "415–460 nm / 400–500 nm = 45.00%（上限 45%，严格小于）→ ✗"},
      {44, 56, true, "415–460 nm / 400–500 nm = 44.00%（上限 45%，严格小于）→ ✓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside);
    const Report r =
        judge(spikes({{405, c.outside}, {440, c.inside}, {530, 60}, {630, 60}}), JudgeConfig{});
    EXPECT_EQ(r.checks[3].passed, c.passed);
    EXPECT_EQ(r.checks[3].summary, c.summary);
    EXPECT_EQ(r.metrics.hazard_blue_ratio, c.inside / 100);
  }
  const Report r = judge(spikes({{405, 55}, {440, 45}}), JudgeConfig{});
  EXPECT_EQ(r.checks[3].details[0],
            "分子（415–460 nm）= 45.000000，分母（400–500 nm）= 100.000000");

  const Report no_blue = judge(spikes({{530, 1}, {630, 1}}), JudgeConfig{});
  EXPECT_FALSE(no_blue.checks[3].passed);
  EXPECT_TRUE(std::isinf(no_blue.metrics.hazard_blue_ratio));
  EXPECT_EQ(no_blue.checks[3].summary, "分母区间（400–500 nm）能量为 0，无法计算比值 → ✗");
}

TEST(Judge, OverallVerdictNeedsAllFourItems) {
  // Each spectrum fails exactly the items listed; the verdict and the count follow.
  const Report lcd = judge(lcd_white(), JudgeConfig{});
  ASSERT_EQ(lcd.checks.size(), 4u);
  EXPECT_EQ(lcd.total, 4u);
  EXPECT_EQ(lcd.points, 401u);
  unsigned passed = 0;
  for (const CheckItem& item : lcd.checks) passed += item.passed ? 1 : 0;
  EXPECT_EQ(lcd.passed_count, passed);
  EXPECT_EQ(lcd.passed, passed == 4);

  // A warm white: little blue, broad green-red; passes all four.
  const Report warm = judge(on_grid([](double nm) {
                              return 0.15 * gaussian(nm, 455, 10) + gaussian(nm, 600, 50) +
                                     0.3 * gaussian(nm, 500, 20);
                            }),
                            JudgeConfig{});
  for (const CheckItem& item : warm.checks)
    EXPECT_TRUE(item.passed) << item.id << " " << item.summary;
  EXPECT_EQ(warm.passed_count, 4u);
  EXPECT_TRUE(warm.passed);
  EXPECT_NE(warm.render_text().find("结论：4/4 通过 → 整体 ✓\n"), std::string::npos);
}

}  // namespace
}  // namespace spectrum_checker
