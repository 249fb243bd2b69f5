// Every text of the batch colorimeter.

#include "spectrum_batch/error.hpp"

#include <fmt/format.h>

#include "spectrum_text/format.hpp"
#include "spectrum_text/overloaded.hpp"

namespace spectrum_batch {
namespace {

using spectrum_text::fixed;
using spectrum_text::shortest;

std::string value_text(const LimitValueFault& fault) {
  switch (fault.problem) {
    case LimitValueProblem::json_reader:
      return fault.detail;
    case LimitValueProblem::not_two_finite_numbers:
      return "应为两个有限数值的数组" + fault.detail;
    case LimitValueProblem::not_non_negative:
      return "应为非负有限数值" + fault.detail;
    case LimitValueProblem::lower_above_upper:
      return "下限大于上限" + fault.detail;
    case LimitValueProblem::both_xy_and_uv:
      return "xy 与 uv 只能给一个" + fault.detail;
  }
  return fault.detail;
}

}  // namespace

std::string message(const LimitsFault& fault) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const LimitsJsonSyntax& e) { return "限值文件 JSON 解析失败：" + e.description; },
          [](const LimitsNotAnObject& e) { return "限值文件：" + e.description; },
          [](const LimitNotAnObject& e) {
            return fmt::format("限值 “{}”：{}", e.name, e.description);
          },
          [](const BadLimitValue& e) {
            return fmt::format("限值 “{}” 的 {}：{}", e.name, e.key, value_text(e.fault));
          },
          [](const UnknownLimitField& e) {
            return fmt::format(
                "限值 “{}”：未知字段 "
                "{}（可用：xy、uv、tolerance、min_luminous_transmittance、peak_nm）{}",
                e.name, e.key, e.at);
          },
          [](const TargetWithoutTolerance& e) {
            return fmt::format("限值 “{}”：xy 或 uv 目标须与 tolerance 一起给出{}", e.name, e.at);
          },
      },
      fault);
}

std::string message(const LimitMiss& miss) {
  return std::visit(spectrum_text::Overloaded{
                        [](const ColourOutsideTolerance& e) {
                          return fmt::format("{} ({}, {}) 距目标 ({}, {}) {}，超出容差 {}",
                                             e.in_xy ? "xy" : "u′v′", fixed(e.a, 4), fixed(e.b, 4),
                                             shortest(e.target_a), shortest(e.target_b),
                                             fixed(e.distance, 4), shortest(e.tolerance));
                        },
                        [](const PeakOutsideRange& e) {
                          return fmt::format("峰值波长 {} nm 不在 {}–{} nm 内", shortest(e.peak_nm),
                                             shortest(e.lowest_nm), shortest(e.highest_nm));
                        },
                        [](const LuminousTransmittanceBelow& e) {
                          return fmt::format("光通透过率 {} 低于下限 {}", fixed(e.value, 5),
                                             shortest(e.minimum));
                        },
                        [](const TransmittanceLimitOnEmitter&) {
                          return std::string("光通透过率下限只适用于滤光片，此光谱按发光谱计算");
                        },
                    },
                    miss);
}

std::string message(const RowFault& fault) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const InputUnreadable& e) {
            return (e.folder ? "无法读取文件夹：" : "无法读取文件：") + e.reason;
          },
          [](const FilterPassesNoLight& e) {
            if (e.overflow) {
              return "滤光片在光源 " + e.illuminant +
                     " 下的色度无法计算（X + Y + Z 溢出：数值过大）";
            }
            return "滤光片在光源 " + e.illuminant + " 下没有透过光（X + Y + Z 不为正）";
          },
          [](const NoChromaticity& e) {
            return std::string(e.overflow ? "光谱没有可计算的色度（X + Y + Z 溢出：数值过大）"
                                          : "光谱没有可计算的色度（X + Y + Z 不为正）");
          },
      },
      fault);
}

namespace {

// "x：仪器 0.3422，Lumora 0.37807（容差 ±0.002）", each figure at the digits the report gives it.
std::string instrument_figure_text(const InstrumentFigureApart& f) {
  struct Shown {
    std::string_view figure;
    std::string_view label;
    int decimals;
    std::string_view unit;
  };
  static constexpr Shown shown[] = {
      {"x", "x", 5, ""},
      {"y", "y", 5, ""},
      {"u_prime", "u′", 5, ""},
      {"v_prime", "v′", 5, ""},
      {"cct_k", "CCT", 0, " K"},
      {"duv", "Duv", 5, ""},
      {"illuminance_lx", "照度", 1, " lx"},
  };
  Shown how{f.figure, f.figure, 5, ""};
  for (const Shown& s : shown) {
    if (s.figure == f.figure) how = s;
  }
  const std::string tolerance = f.relative ? shortest(f.tolerance * 100) + " %"
                                           : shortest(f.tolerance) + std::string(how.unit);
  return fmt::format("{}：仪器 {}{}，Lumora {}{}（容差 ±{}）", how.label, shortest(f.instrument),
                     how.unit, fixed(f.lumora, how.decimals), how.unit, tolerance);
}

}  // namespace

// A step is the difference of two wavelengths as read: six significant digits keep every step a
// table can have (0.1 nm over 1000 nm) and drop the noise of the subtraction (13.100000000000023).
constexpr int step_digits = 6;

std::string message(const BatchNote& note) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const WavelengthGap& e) {
            return fmt::format(
                "波长 {}–{} nm 之间没有数据（间隔 {} nm，表中通常间隔 {} nm），按线性插值",
                shortest(e.from_nm), shortest(e.to_nm),
                spectrum_text::significant(e.step_nm, step_digits),
                spectrum_text::significant(e.usual_step_nm, step_digits));
          },
          [](const DatasheetFigureMissing& e) {
            std::string missing;
            if (e.alpha_opic) missing += "明视觉函数 V(λ) 下没有光，无 α-opic 指标";
            if (e.blue_ratios) {
              missing += std::string(missing.empty() ? "" : "；") + "380–700 nm 没有光，无蓝光比例";
            }
            return missing;
          },
          [](const MoreWavelengthGaps& e) {
            return fmt::format("另有 {} 处波长间隔过大", e.count);
          },
          [](const LimitWithoutColumn& e) {
            return fmt::format("限值 “{}” 没有对应的光谱列", e.name);
          },
          [](const InstrumentDisagrees& e) {
            std::string figures;
            for (const InstrumentFigureApart& f : e.figures) {
              if (!figures.empty()) figures += "；";
              figures += instrument_figure_text(f);
            }
            return "仪器自带读数与 Lumora 的计算相差超出容差（请核对文件与所选的列）：" + figures;
          },
      },
      note);
}

std::string message(const ReportFault& fault) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const NoTemporaryFolder& e) { return "找不到临时文件夹：" + e.reason; },
          [](const ReportWorkbookNotCreated& e) { return "无法创建 XLSX 工作簿：" + e.path; },
          [](const ReportWorkbookNotWritten& e) { return "无法写出 XLSX 工作簿：" + e.reason; },
          [](const ReportWorkbookNotReadBack& e) { return "无法读回临时 XLSX 文件：" + e.path; },
      },
      fault);
}

std::string backlight_white_name() { return "背光白光"; }

std::string joined_reasons(const std::vector<std::string>& reasons) {
  std::string out;
  for (const auto& reason : reasons) {
    if (!out.empty()) out += "；";
    out += reason;
  }
  return out;
}

}  // namespace spectrum_batch
