// Every text of the design exploration.

#include "spectrum_explore/error.hpp"

#include <fmt/format.h>

#include <string_view>

#include "spectrum_explore/figures.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/overloaded.hpp"

namespace spectrum_explore {
namespace {

std::string_view name_of(Section section) {
  switch (section) {
    case Section::sweep:
      return "扫描";
    case Section::design:
      return "逆向设计";
    case Section::tolerance:
      return "容差分析";
  }
  return "";
}

// A refused setting: the section's name, then what is wrong.
std::string refused(Section section, std::string_view detail) {
  return fmt::format("{}设置非法: {}", name_of(section), detail);
}

std::string figure_keys() {
  std::string known;
  for (const auto& info : ranking_figures())
    known += fmt::format("{}{}", known.empty() ? "" : ", ", info.key);
  return known;
}

}  // namespace

std::string message(const ExploreError& error) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const RequestUnreadable& e) {
            return spectrum_lumora::request_parse_failed(e.reason);
          },
          [](const SectionMissing& e) {
            return refused(e.section, fmt::format("缺少 \"{}\" 对象", e.key));
          },
          [](const SectionNotAnObject& e) {
            return refused(e.section, fmt::format("\"{}\": {}", e.key, e.reason));
          },
          [](const UnknownKeys& e) {
            std::string keys;
            for (const auto& key : e.keys) {
              keys += (keys.empty() ? "" : "、") + spectrum_lumora::key_and_place(key);
            }
            return refused(e.section, "未知的键 " + keys + " (unknown key)");
          },
          [](const WrongType& e) {
            return refused(e.section, fmt::format("{}: {}", e.key, e.reason));
          },
          [](const NotFinite& e) {
            return refused(e.section, fmt::format("{} 必须是有限数", e.key));
          },
          [](const RangeMalformed& e) {
            return refused(e.section, fmt::format("{} 须为一个数或 [起点, 终点, 步长]", e.key));
          },
          [](const RangeOutOfOrder& e) {
            return refused(e.section, fmt::format("{} 须满足 起点 ≤ 终点 且 步长 > 0", e.key));
          },
          [](const TooManyValues& e) {
            return refused(e.section, fmt::format("{} 的点数过多", e.key));
          },
          [](const TooManyPoints& e) {
            return refused(e.section,
                           fmt::format("设计点共 {} 个，超过上限 {}", e.points, e.limit));
          },
          [](const NotAFigure& e) {
            return refused(e.section, fmt::format("{} 须为以下之一: {}", e.key, figure_keys()));
          },
          [](const ColumnRepeated& e) {
            return refused(e.section,
                           fmt::format("{} \"{}\" 已是一列 (already a column)", e.key, e.given));
          },
          [](const PeakNotFreeToMove& e) {
            return refused(e.section,
                           fmt::format("{} 无法变化：channels.{} 的光源是 \"{}\"，不随请求的峰值"
                                       "改变，只有 \"model\" 与 \"template\" 按峰值生成光谱 "
                                       "(the {} channel's source does not take a peak)",
                                       e.key, e.channel, e.source, e.channel));
          },
          [](const PeakSpreadOverFixedSpectra& e) {
            return refused(Section::tolerance,
                           fmt::format("peak_nm 无法生效：channels.blue 与 channels.green 的光源"
                                       "（\"{}\"、\"{}\"）都不随峰值改变，只有 \"model\" 与 "
                                       "\"template\" 按峰值生成光谱 (neither channel's source "
                                       "takes a peak)",
                                       e.blue_source, e.green_source));
          },
          [](const ChecksNotAList&) {
            return refused(Section::design, "checks 须为 \"all\" 或 1–4 的列表");
          },
          [](const CheckNotAnItem&) {
            return refused(Section::design, "checks 的每一项须为 1、2、3 或 4");
          },
          [](const AmountNegative& e) {
            return refused(Section::tolerance, fmt::format("{} 不能为负", e.key));
          },
          [](const PercentNotBelow100&) {
            return refused(Section::tolerance, "current_percent 与 filter_percent 须小于 100");
          },
          [](const ThicknessPercentNotBelow100& e) {
            return refused(Section::tolerance, "thickness_percent 须小于 100，实际 " +
                                                   spectrum_text::shortest(e.value));
          },
          [](const SpreadUnknown&) {
            return refused(Section::tolerance, "spread 须为 \"uniform\" 或 \"normal\"");
          },
          [](const NotAWholeNumberIn& e) {
            return refused(Section::tolerance,
                           fmt::format("{} 须为 {} 到 {} 之间的整数", e.key, e.lowest, e.highest));
          },
          [](const NominalDesignFailed& e) {
            return spectrum_lumora::error_document_message(e.error);
          },
          [](const PanelNotComputed&) { return std::string("面板分析未计算"); },
      },
      error);
}

}  // namespace spectrum_explore
