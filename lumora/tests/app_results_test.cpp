// Texts of the results panel and the items of the two plots, from reports of known content.

#include <gtest/gtest.h>

#include <cmath>

#include "app/chromaticity_plot.hpp"
#include "app/results_panel.hpp"
#include "app/spectrum_plot.hpp"
#include "app_fixture.hpp"

namespace lumora::app {
namespace {

using testing::sample_report;

std::vector<std::string> labels(const ResultsText& text) {
  std::vector<std::string> out;
  for (const auto& row : text.rows) out.push_back(row.label);
  return out;
}

TEST(ResultsText, AllEightRowsOfATriggeredFourPointGamut) {
  const ResultsText text = results_text(sample_report());
  const std::vector<ResultRow> expected{
      {"占比模式", {"自动寻优", std::nullopt}},
      {"份额 a:B : b:G : c:R", {"0.2500 : 0.3500 : 0.4000", std::nullopt}},
      {"白光 xy（不过 CF）", {"(0.2712, 0.2598)", std::nullopt}},
      {"目标 (0.270±0.005, 0.260±0.005)", {"✓ 命中", ui::pass_green}},
      {"四点触发（R 通道蓝峰比）", {"0.250（阈值 0.1）→ 触发", std::nullopt}},
      {"三点色域 NTSC / BT.2020", {"63.2% / 47.2%", std::nullopt}},
      {"四点色域 NTSC / BT.2020", {"69.5% / 51.9%", std::nullopt}},
      {"色域扩展（B2 出三角形）", {"面积 0.100000 → 0.110000（+10.0%）", std::nullopt}},
  };
  EXPECT_EQ(text.rows, expected);
  EXPECT_EQ(text.warnings,
            (std::vector<ColouredText>{{"生成警告：[Blue] 蓝通道提示", ui::warning_amber},
                                       {"生成警告：[Green] 绿通道提示", ui::warning_amber}}));
}

TEST(ResultsText, RowsFollowWhatTheChannelReportHolds) {
  auto untriggered = sample_report();
  untriggered.target_hit = false;
  untriggered.channels.r_blue_peak_ratio = 0.04;
  untriggered.channels.quad_triggered = false;
  untriggered.channels.b2.reset();
  untriggered.channels.coverage_four.reset();
  untriggered.channels.quad_effect.reset();
  ResultsText text = results_text(untriggered);
  EXPECT_EQ(labels(text).size(), 5u);
  EXPECT_EQ(text.rows[3].value, (ColouredText{"✗ 未命中", ui::fail_red}));
  EXPECT_EQ(text.rows[4].value.text, "0.040（阈值 0.1）→ 未触发");

  auto no_chromaticity = sample_report();
  no_chromaticity.channels.r1.xy.reset();
  no_chromaticity.channels.coverage_three.reset();
  no_chromaticity.channels.coverage_four.reset();
  no_chromaticity.channels.quad_effect.reset();
  EXPECT_EQ(results_text(no_chromaticity).rows.size(), 5u);

  // Coverage of both kinds but B2 inside the hull's degenerate case: no area row.
  auto no_quad = sample_report();
  no_quad.channels.quad_effect.reset();
  EXPECT_EQ(results_text(no_quad).rows.size(), 7u);

  auto shrinking = sample_report();
  shrinking.channels.quad_effect = spectrum_colorimeter::QuadEffect{0.2, 0.1, false};
  EXPECT_EQ(results_text(shrinking).rows[7].value.text, "面积 0.200000 → 0.100000（-50.0%）");
}

TEST(ResultsText, JudgementLinesCarryTheirMarkAndColour) {
  auto report = sample_report();
  report.blue.warnings.clear();
  report.green.warnings.clear();
  const ResultsText text = results_text(report);
  EXPECT_TRUE(text.warnings.empty());
  EXPECT_EQ(text.checks,
            (std::vector<ColouredText>{{"✓ 光生物安全：UV 边缘与 RG0 均通过", ui::pass_green},
                                       {"✓ 蓝光-亮度比：12.0% ≤ 18%", ui::pass_green},
                                       {"✗ 蓝光-红/绿峰比：峰比 2.10 > 1.8", ui::fail_red},
                                       {"✓ 有危害蓝光占比：40.0% < 45%", ui::pass_green}}));
  EXPECT_EQ(text.overall, "整体：3/4 项通过（RG0 为相对光谱简化评估，假设与局限见判定报告 notes）");
}

std::vector<std::string> item_names(const plot::Plot& p) {
  std::vector<std::string> names;
  for (const auto& item : p.items) names.push_back(item.name);
  return names;
}

TEST(SpectrumPlot, OverlayAddsTheThreeChannelsAndTheViewHoldsTheFixedRectangle) {
  const auto report = sample_report();
  EXPECT_EQ(item_names(spectrum_plot_items(report, false)), std::vector<std::string>{"白光"});
  const plot::Plot overlaid = spectrum_plot_items(report, true);
  EXPECT_EQ(item_names(overlaid), (std::vector<std::string>{"白光", "B 通道", "G 通道", "R 通道"}));
  EXPECT_EQ(overlaid.items[0].points.front().x, 380.0);
  EXPECT_EQ(overlaid.items[0].points.back().x, 780.0);

  // A white within [0, 1] shows exactly the fixed view; a value above grows it.
  plot::Bounds view = plot::auto_view(overlaid);
  EXPECT_EQ(view.x_min, 380.0);
  EXPECT_EQ(view.x_max, 780.0);
  EXPECT_EQ(view.y_min, -0.05);
  EXPECT_EQ(view.y_max, 1.05);
  auto tall = report;
  tall.white_spectrum[100] = 1.4;
  tall.white_spectrum[101] = std::nan("");
  view = plot::auto_view(spectrum_plot_items(tall, false));
  EXPECT_EQ(view.y_max, 1.4);
  EXPECT_EQ(view.y_min, -0.05);
}

TEST(ChromaticityPlot, SpectralLocusLandsOnTheMonochromaticChromaticities) {
  const std::vector<plot::Point> locus = spectral_locus();
  ASSERT_EQ(locus.size(), 401u);
  // CIE 1931 2° observer: 520 nm at (0.0743, 0.8338), 700 nm at (0.7347, 0.2653).
  EXPECT_NEAR(locus[520 - 380].x, 0.0743, 5e-4);
  EXPECT_NEAR(locus[520 - 380].y, 0.8338, 5e-4);
  EXPECT_NEAR(locus[700 - 380].x, 0.7347, 5e-4);
  EXPECT_NEAR(locus[700 - 380].y, 0.2653, 5e-4);
}

TEST(ChromaticityPlot, GamutItemsFollowThePrimaries) {
  const auto report = sample_report();
  const plot::Plot with_b2 = chromaticity_plot_items(report);
  EXPECT_EQ(item_names(with_b2),
            (std::vector<std::string>{"光谱轨迹", "紫线", "NTSC 1953", "BT.2020", "本方案色域",
                                      "B1", "G1", "R1", "B2", "目标区域 ±0.005", "目标白点", "白点",
                                      "白点芯"}));
  const auto& gamut = with_b2.items[4].points;
  ASSERT_EQ(gamut.size(), 5u);
  EXPECT_EQ(gamut[3].x, 0.10);  // B2 before closing on B1
  EXPECT_EQ(gamut[4].x, gamut[0].x);
  // The purple line joins 780 nm back to 380 nm.
  EXPECT_EQ(with_b2.items[1].points.front().x, with_b2.items[0].points.back().x);
  EXPECT_EQ(with_b2.items[1].points.back().x, with_b2.items[0].points.front().x);
  // The target square has the report's tolerance as half side.
  const auto& square = with_b2.items[9].points;
  EXPECT_NEAR(square[2].x - square[0].x, 0.01, 1e-12);

  auto no_b2 = report;
  no_b2.channels.b2.reset();
  const plot::Plot triangle = chromaticity_plot_items(no_b2);
  EXPECT_EQ(triangle.items.size(), 12u);
  EXPECT_EQ(triangle.items[4].points.size(), 4u);

  auto blocked = report;
  blocked.channels.g1.xy.reset();
  EXPECT_EQ(item_names(chromaticity_plot_items(blocked)),
            (std::vector<std::string>{"光谱轨迹", "紫线", "NTSC 1953", "BT.2020", "目标区域 ±0.005",
                                      "目标白点", "白点", "白点芯"}));
}

TEST(PlotTicks, StepsOfOneTwoOrFiveCoverTheRange) {
  const plot::Ticks x = plot::nice_ticks(380, 780, 8);
  EXPECT_EQ(x.values, (std::vector<double>{400, 450, 500, 550, 600, 650, 700, 750}));
  EXPECT_EQ(x.decimals, 0);
  const plot::Ticks y = plot::nice_ticks(-0.05, 1.05, 6);
  ASSERT_EQ(y.values.size(), 6u);
  EXPECT_EQ(y.values.front(), 0.0);
  EXPECT_DOUBLE_EQ(y.values.back(), 1.0);
  EXPECT_EQ(y.decimals, 1);
}

}  // namespace
}  // namespace lumora::app
