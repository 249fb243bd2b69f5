// The exploration's texts, as scripts and the command line already show them: each record's
// values land in the one wording its messages have always had.

#include "spectrum_explore/error.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace spectrum_explore {
namespace {

TEST(ExploreTexts, EachRecordKeepsItsWording) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {message(RequestUnreadable{"bad"}), "输入 JSON 解析失败: bad"},
      {message(SectionMissing{Section::sweep, "sweep"}), "扫描设置非法: 缺少 \"sweep\" 对象"},
      {message(SectionNotAnObject{Section::design, "design", "not an object"}),
       "逆向设计设置非法: \"design\": not an object"},
      {message(WrongType{Section::tolerance, "samples", "not a number"}),
       "容差分析设置非法: samples: not a number"},
      {message(
           NotFinite{Section::design, "kb_max_w_per_lm", std::numeric_limits<double>::infinity()}),
       "逆向设计设置非法: kb_max_w_per_lm 必须是有限数"},
      {message(RangeMalformed{Section::sweep, "current_ma"}),
       "扫描设置非法: current_ma 须为一个数或 [起点, 终点, 步长]"},
      {message(RangeOutOfOrder{Section::design, "blue_peak_nm", 480, 440, 2}),
       "逆向设计设置非法: blue_peak_nm 须满足 起点 ≤ 终点 且 步长 > 0"},
      {message(TooManyValues{Section::sweep, "green_peak_nm", 1e11}),
       "扫描设置非法: green_peak_nm 的点数过多"},
      {message(TooManyPoints{Section::sweep, 6.2500500001500005e+22, 100'000'000}),
       "扫描设置非法: 设计点共 6.2500500001500005e+22 个，超过上限 100000000"},
      {message(TooManyPoints{Section::design, 10000200001, 100'000'000}),
       "逆向设计设置非法: 设计点共 10000200001 个，超过上限 100000000"},
      {message(NotAFigure{Section::tolerance, "coverage", "beauty"}),
       "容差分析设置非法: coverage 须为以下之一: panel_bt2020_overlap_xy_percent, "
       "panel_bt2020_overlap_uv_percent, panel_dci_p3_overlap_xy_percent, "
       "panel_dci_p3_overlap_uv_percent, channel_bt2020_overlap_xy_percent, "
       "channel_bt2020_overlap_uv_percent, channel_dci_p3_overlap_xy_percent, "
       "channel_dci_p3_overlap_uv_percent, kb_w_per_lm, white_cct_k, checks_passed, "
       "panel_observer_spread_duv, panel_colour_volume, panel_srgb_volume_percent, "
       "panel_dci_p3_volume_percent, "
       "panel_bt2020_volume_percent, panel_melanopic_der, panel_melanopic_edl_cd_m2, "
       "panel_blue_light_ratio_percent, panel_harmful_blue_share_percent"},
      {message(ColumnRepeated{Section::sweep, "columns[0]", "white_x"}),
       "扫描设置非法: columns[0] \"white_x\" 已是一列 (already a column)"},
      {message(PeakNotFreeToMove{Section::sweep, "green_peak_nm", "green", "split_gaussian"}),
       "扫描设置非法: green_peak_nm 无法变化：channels.green 的光源是 \"split_gaussian\"，"
       "不随请求的峰值改变，只有 \"model\" 与 \"template\" 按峰值生成光谱 (the green "
       "channel's source does not take a peak)"},
      {message(ChecksNotAList{}), "逆向设计设置非法: checks 须为 \"all\" 或 1–4 的列表"},
      {message(CheckNotAnItem{1}), "逆向设计设置非法: checks 的每一项须为 1、2、3 或 4"},
      {message(AmountNegative{"filter_percent", -2}), "容差分析设置非法: filter_percent 不能为负"},
      {message(PercentNotBelow100{5, 100}),
       "容差分析设置非法: current_percent 与 filter_percent 须小于 100"},
      {message(SpreadUnknown{"gauss"}), "容差分析设置非法: spread 须为 \"uniform\" 或 \"normal\""},
      {message(NotAWholeNumberIn{"seed", -3, 0, 9007199254740992.0}),
       "容差分析设置非法: seed 须为 0 到 9007199254740992 之间的整数"},
      {message(NotAWholeNumberIn{"samples", 2.5, 1, 10'000'000}),
       "容差分析设置非法: samples 须为 1 到 10000000 之间的整数"},
      {message(NominalDesignFailed{spectrum_lumora::manual_ratio_all_zero()}),
       "手动占比不能全为 0。"},
      {message(PanelNotComputed{}), "面板分析未计算"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace spectrum_explore
