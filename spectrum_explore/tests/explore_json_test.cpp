#include "spectrum_explore/explore_json.hpp"

#include <gtest/gtest.h>

#include "spectrum_explore/figures.hpp"
#include "spectrum_explore/sweep.hpp"

namespace spectrum_explore {
namespace {

TEST(ReadSweep, RangesNumbersAndTheRequestAround) {
  const auto spec = read_sweep(R"({
    "target": {"x": 0.28, "y": 0.27, "tolerance": 0.004}, "current_ma": 35,
    "panel": {"luminance_cd_m2": 500},
    "sweep": {"blue_peak_nm": [440, 480, 2], "green_peak_nm": 528, "green_current_ma": [10, 50, 10]}
  })");
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(spec->base.target.x, 0.28);
  EXPECT_EQ(spec->base.panel->luminance_cd_m2, 500);
  EXPECT_EQ(values_of(spec->blue_peak_nm).size(), 21u);
  EXPECT_EQ(values_of(spec->green_peak_nm), std::vector<double>{528});
  EXPECT_EQ(values_of(spec->blue_current_ma), std::vector<double>{35});  // the request's current
  ASSERT_TRUE(spec->green_current_ma);
  EXPECT_EQ(grid_of(*spec).size(), 21u * 5u);
}

// The filters' thickness as ranges; the rows then lead with the thickness of each filter, and a
// sweep without it writes the rows as before.
TEST(ReadSweep, FilterThicknessRangesAndTheirColumns) {
  const auto spec = read_sweep(R"({"cf_thickness": {"r": 1.05},
    "sweep": {"blue_peak_nm": [450, 460, 10], "cf_thickness": {"g": [1, 1.4, 0.2]}}})");
  ASSERT_TRUE(spec) << spec.error();
  ASSERT_TRUE(spec->cf_thickness[1]);
  EXPECT_FALSE(spec->cf_thickness[0]);
  EXPECT_EQ(values_of(*spec->cf_thickness[1]).size(), 3u);
  const SweepGrid grid = grid_of(*spec);
  EXPECT_EQ(grid.size(), 6u);
  EXPECT_EQ(sweep_csv_header(*spec),
            "cf_thickness_r,cf_thickness_g,cf_thickness_b," + csv_header());
  DesignFigures figures;
  EXPECT_EQ(sweep_row(*spec, grid, 4, figures, true), "1.05,1.2,1," + csv_row(figures));
  const std::string line = sweep_row(*spec, grid, 4, figures, false);
  EXPECT_TRUE(line.starts_with(R"({"cf_thickness":[1.05,1.2,1],)")) << line;
  EXPECT_EQ(line.substr(29), json_object(figures).substr(1));

  const auto plain = read_sweep(R"({"sweep": {"blue_peak_nm": [450, 460, 10]}})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(sweep_csv_header(*plain), csv_header());
  EXPECT_EQ(sweep_row(*plain, grid_of(*plain), 1, figures, true), csv_row(figures));
  EXPECT_EQ(sweep_row(*plain, grid_of(*plain), 1, figures, false), json_object(figures));

  // A filter the sweep does not have, and a range that is no range, are refused by name.
  const auto unknown = read_sweep(R"({"sweep": {"cf_thickness": {"y": [1, 2, 0.5]}}})");
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().find("sweep.cf_thickness.y"), std::string::npos) << unknown.error();
  const auto malformed = read_sweep(R"({"sweep": {"cf_thickness": {"g": [1, 2]}}})");
  ASSERT_FALSE(malformed);
  EXPECT_NE(malformed.error().find("cf_thickness.g"), std::string::npos) << malformed.error();
}

// A range holds at most 1 000 000 values, counted as the sweep counts them (a last value within
// a millionth of a step of the grid counts).
TEST(ReadExplore, ARangeHoldsAtMostAMillionValues) {
  const struct {
    const char* range;
    bool accepted;
  } cases[] = {
      {"[0, 999999, 1]", true},
      {"[0, 1000000, 1]", false},
      {"[0, 999999.9999995, 1]", false},  // 999 999.999 999 5 steps: 1 000 001 values
  };
  for (const auto& c : cases) {
    const auto spec = read_sweep(std::string(R"({"sweep": {"blue_peak_nm": )") + c.range + "}}");
    EXPECT_EQ(spec.has_value(), c.accepted) << c.range;
    if (!c.accepted && !spec) {
      EXPECT_NE(spec.error().find("点数过多"), std::string::npos) << spec.error();
    }
  }
}

TEST(ReadExplore, MistakesAreNamedInTheMessage) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case sweeps[] = {
      {"{}", "缺少 \"sweep\""},
      {R"({"sweep": [1]})", "\"sweep\""},
      {R"({"sweep": {"blue_peak_nm": [480, 440, 2]}})", "blue_peak_nm 须满足"},
      {R"({"sweep": {"blue_peak_nm": [440, 480, 0]}})", "blue_peak_nm 须满足"},
      {R"({"sweep": {"green_peak_nm": [500, 540]}})", "green_peak_nm 须为一个数或"},
      {R"({"sweep": {"current_ma": "20"}})", "current_ma 须为一个数或"},
      {R"({"sweep": {"blue_peak_nm": [440, 540, 1e-9]}})", "点数过多"},
      {R"({"sweep": {"blue_peak_nm": [440, 540, 0.001], "green_peak_nm": [440, 540, 0.001]}})",
       "超过上限"},
      {R"({"sweep": {"blue_peak_nm": [0, 1, 2e-6], "green_peak_nm": [0, 1, 2e-6],
                     "current_ma": [0, 1, 2e-6], "green_current_ma": [0, 1, 2e-6]}})",
       "超过上限"},
      {R"({"sweep": {}, "current_ma": "x"})", "输入 JSON 解析失败"},
      {R"({"sweep": {"blue_peak": [440, 480, 2]}})",
       "扫描设置非法: 未知的键 `sweep.blue_peak`（第 1 行第 37 列）"},
      {R"({"sweep": {}, "overrides": {"blue": [1]}})", "未知的键 `overrides.blue`"},
      {R"({"sweep": {}, "design": {}})", "未知的键 `design`"},
      {R"({"sweep": {"columns": "panel_melanopic_der"}})", "columns: expected a list"},
      {R"({"sweep": {"columns": ["panel_melanopic_der", "beauty"]}})",
       "扫描设置非法: columns[1] 须为以下之一: "},
      {R"({"sweep": {"columns": [3]}})", "columns[0] 须为以下之一"},
      {R"({"sweep": {"columns": ["kb_w_per_lm"]}})",
       "columns[0] \"kb_w_per_lm\" 已是一列 (already a column)"},
      {R"({"sweep": {"columns": ["panel_melanopic_der", "panel_melanopic_der"]}})",
       "columns[1] \"panel_melanopic_der\" 已是一列"},
  };
  for (const auto& c : sweeps) {
    const auto spec = read_sweep(c.text);
    ASSERT_FALSE(spec) << c.text;
    EXPECT_NE(spec.error().find(c.says), std::string::npos) << c.text << " -> " << spec.error();
  }
  const Case designs[] = {
      {R"({"design": {"maximise": "beauty"}})", "maximise 须为以下之一"},
      {R"({"design": {"checks": [5]}})", "checks 的每一项"},
      {R"({"design": {"checks": "some"}})", "checks 须为"},
      {R"({"design": {"refine": 1}})", "refine"},
      // A typo that would drop the K_B limit.
      {R"({"design": {"kb_max": 0.0015}})", "逆向设计设置非法: 未知的键 `design.kb_max`"},
      {R"({"design": {"melanopic_der_max": "0.8"}})", "melanopic_der_max"},
      {R"({"design": {"blue_light_ratio_max_percent": [25]}})", "blue_light_ratio_max_percent"},
      {R"({"design": {"melanopic_der": 0.8}})", "未知的键 `design.melanopic_der`"},
  };
  for (const auto& c : designs) {
    const auto goal = read_design(c.text);
    ASSERT_FALSE(goal) << c.text;
    EXPECT_NE(goal.error().find(c.says), std::string::npos) << c.text << " -> " << goal.error();
  }
  const Case tolerances[] = {
      {R"({"tolerance": {"peak_nm": -1}})", "peak_nm 不能为负"},
      {R"({"tolerance": {"current_percent": 100}})", "须小于 100"},
      {R"({"tolerance": {"spread": "gauss"}})", "spread"},
      {R"({"tolerance": {"samples": 0}})", "samples 须为"},
      {R"({"tolerance": {"samples": 2.5}})", "samples 须为"},
      {R"({"tolerance": {"samples": 1000001}})", "samples 须为 1 到 1000000 之间的整数"},
      {R"({"tolerance": {"seed": -3}})", "seed 须为"},
      {R"({"tolerance": {"sample": 10}, "comment": 1})",
       "容差分析设置非法: 未知的键 `tolerance.sample`（第 1 行第 28 列）、`comment`（第 1 行第 43 "
       "列）"},
  };
  for (const auto& c : tolerances) {
    const auto spec = read_tolerance(c.text);
    ASSERT_FALSE(spec) << c.text;
    EXPECT_NE(spec.error().find(c.says), std::string::npos) << c.text << " -> " << spec.error();
  }
}

// A channel whose spectrum is given (fixed, measured, or a band with its own peak) makes the
// same light at every peak: a range over that peak is refused, naming the key and the source; a
// model or template channel, and the other channel's peak, still sweep.
TEST(ReadExplore, APeakRangeOverAChannelThatIgnoresThePeakIsRefused) {
  std::string flat = "[";
  for (int i = 0; i < 401; ++i) flat += i == 0 ? "1" : ", 1";
  flat += "]";
  const std::string fixed_blue = R"({"channels": {"blue": {"spectrum": )" + flat + "}}, ";
  const std::string band_green =
      R"({"channels": {"green": {"gaussian": {"peak_nm": 528, "fwhm_nm": 30}}}, )";
  const std::string measured_blue =
      R"({"channels": {"blue": {"measured": [{"current_ma": 20, "spectrum": )" + flat + "}]}}, ";
  const struct {
    std::string text;
    const char* says;  // empty: read
  } cases[] = {
      {fixed_blue + R"("sweep": {"blue_peak_nm": [440, 460, 5]}})",
       "扫描设置非法: blue_peak_nm 无法变化：channels.blue 的光源是 \"spectrum\"，不随请求的峰值"
       "改变，只有 \"model\" 与 \"template\" 按峰值生成光谱 (the blue channel's source does "
       "not take a peak)"},
      {fixed_blue + R"("sweep": {"blue_peak_nm": 450}})", "blue_peak_nm 无法变化"},
      {measured_blue + R"("sweep": {"blue_peak_nm": [440, 460, 5]}})",
       "channels.blue 的光源是 \"measured\""},
      {band_green + R"("sweep": {"green_peak_nm": [520, 540, 5]}})",
       "green_peak_nm 无法变化：channels.green 的光源是 \"gaussian\""},
      {fixed_blue + R"("sweep": {"green_peak_nm": [520, 540, 5], "current_ma": [10, 30, 10]}})",
       ""},
      {band_green + R"("sweep": {"blue_peak_nm": [440, 460, 5]}})", ""},
      {R"({"channels": {"blue": {"template": )" + flat +
           R"(}}, "sweep": {"blue_peak_nm": [440, 460, 5]}})",
       ""},
  };
  for (const auto& c : cases) {
    const auto spec = read_sweep(c.text);
    if (c.says[0] == '\0') {
      EXPECT_TRUE(spec) << spec.error();
      continue;
    }
    ASSERT_FALSE(spec) << c.text.substr(c.text.size() - 60);
    EXPECT_NE(spec.error().find(c.says), std::string::npos) << spec.error();
  }
  // The inverse design reads its ranges the same way.
  const auto goal = read_design(fixed_blue + R"("design": {"blue_peak_nm": [440, 460, 5]}})");
  ASSERT_FALSE(goal);
  EXPECT_NE(goal.error().find("逆向设计设置非法: blue_peak_nm 无法变化"), std::string::npos)
      << goal.error();
}

// A tolerance's peak spread varies each channel that takes a peak: with neither, it would change
// nothing and is refused, naming both sources; with one, or with no spread, it is read.
TEST(ReadExplore, APeakSpreadOverTwoFixedChannelsIsRefused) {
  std::string flat = "[";
  for (int i = 0; i < 401; ++i) flat += i == 0 ? "1" : ", 1";
  flat += "]";
  const std::string both_fixed = R"({"channels": {"blue": {"spectrum": )" + flat +
                                 R"(}, "green": {"gaussian": {"peak_nm": 528, "fwhm_nm": 30}}}, )";
  const std::string blue_fixed = R"({"channels": {"blue": {"spectrum": )" + flat + "}}, ";
  const auto refused = read_tolerance(both_fixed + R"("tolerance": {"peak_nm": 1.5}})");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "容差分析设置非法: peak_nm 无法生效：channels.blue 与 channels.green 的光源"
            "（\"spectrum\"、\"gaussian\"）都不随峰值改变，只有 \"model\" 与 \"template\" "
            "按峰值生成光谱 (neither channel's source takes a peak)");
  for (const std::string& text : {both_fixed + R"("tolerance": {"current_percent": 5}})",
                                  both_fixed + R"("tolerance": {"peak_nm": 0}})",
                                  blue_fixed + R"("tolerance": {"peak_nm": 1.5}})"}) {
    const auto spec = read_tolerance(text);
    EXPECT_TRUE(spec) << spec.error();
  }
}

TEST(ReadExplore, ColumnsAndTheNewLimitsAreReadInTheirOrder) {
  const auto spec = read_sweep(
      R"({"sweep": {"columns": ["panel_bt2020_volume_percent", "panel_melanopic_der"]}})");
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(spec->columns,
            (std::vector<Figure>{Figure::panel_bt2020_volume, Figure::panel_melanopic_der}));
  EXPECT_TRUE(read_sweep(R"({"sweep": {}})")->columns.empty());

  const auto goal = read_design(R"({"design": {"maximise": "panel_bt2020_volume_percent",
      "melanopic_der_max": 0.75, "blue_light_ratio_max_percent": 30}})");
  ASSERT_TRUE(goal) << goal.error();
  EXPECT_EQ(goal->maximise, Figure::panel_bt2020_volume);
  EXPECT_EQ(goal->melanopic_der_max, 0.75);
  EXPECT_EQ(goal->blue_light_ratio_max_percent, 30);
  // What the design shows beyond its columns: the figure it ranks by and those it limits.
  EXPECT_EQ(figures_shown(*goal),
            (std::vector<Figure>{Figure::panel_bt2020_volume, Figure::panel_melanopic_der,
                                 Figure::panel_blue_light_ratio}));
  const auto plain = read_design(R"({"design": {"melanopic_der_max": null}})");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->melanopic_der_max);
  EXPECT_TRUE(figures_shown(*plain).empty());
}

TEST(ReadExplore, DesignAndToleranceSettings) {
  const auto goal = read_design(R"({"design": {"maximise": "panel_dci_p3_overlap_uv_percent",
      "checks": [2, 4], "kb_max_w_per_lm": 0.0015, "refine": false, "current_ma": [20, 80, 20]}})");
  ASSERT_TRUE(goal) << goal.error();
  EXPECT_EQ(goal->maximise, Figure::panel_dci_p3_uv);
  EXPECT_EQ(goal->required_checks, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_EQ(goal->kb_max_w_per_lm, 0.0015);
  EXPECT_FALSE(goal->refine);
  EXPECT_EQ(values_of(goal->space.blue_current_ma).size(), 4u);
  const auto all = read_design(R"({"design": {"checks": "all"}})");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->required_checks, (std::array<bool, 4>{true, true, true, true}));

  const auto spec = read_tolerance(R"({"blue_peak_nm": 455, "tolerance": {"peak_nm": 1.5,
      "current_percent": 5, "filter_percent": 2, "spread": "normal", "seed": 7, "samples": 300,
      "coverage": "channel_bt2020_overlap_xy_percent"}})");
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(spec->nominal.blue_peak_nm, 455);
  EXPECT_EQ(spec->peak_nm, 1.5);
  EXPECT_EQ(spec->spread, Spread::normal);
  EXPECT_EQ(spec->seed, 7u);
  EXPECT_EQ(spec->samples, 300u);
  EXPECT_EQ(spec->coverage, Figure::channel_bt2020_xy);
  EXPECT_EQ(read_tolerance(R"({"tolerance": {"samples": 1000000}})")->samples, 1'000'000u);
}

}  // namespace
}  // namespace spectrum_explore
