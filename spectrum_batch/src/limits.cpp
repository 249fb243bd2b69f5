#include "spectrum_batch/limits.hpp"

#include <fmt/format.h>

#include <cmath>

#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_batch {
namespace {

using spectrum_text::JsonValue;
using spectrum_text::shortest;

std::string in(std::string_view name, std::string_view key, const std::string& fault) {
  return fmt::format("限值 “{}” 的 {}：{}", name, key, fault);
}

std::expected<std::array<double, 2>, std::string> pair_of(const JsonValue& value) {
  auto list = spectrum_text::read_double_list(value);
  if (!list) return std::unexpected(list.error());
  if (list->size() != 2 || !std::isfinite((*list)[0]) || !std::isfinite((*list)[1])) {
    return std::unexpected("应为两个有限数值的数组" + spectrum_text::at(value.end));
  }
  return std::array<double, 2>{(*list)[0], (*list)[1]};
}

std::expected<Limit, std::string> limit_of(std::string_view name, const JsonValue& value) {
  auto object = spectrum_text::read_object(value, "an object of limits");
  if (!object) return std::unexpected(fmt::format("限值 “{}”：{}", name, object.error()));
  Limit limit;
  std::optional<double> tolerance;
  for (const auto& [key, member] : **object) {
    if (key == "xy" || key == "uv") {
      if (limit.colour) {
        return std::unexpected(
            in(name, key, "xy 与 uv 只能给一个" + spectrum_text::at(member.end)));
      }
      auto target = pair_of(member);
      if (!target) return std::unexpected(in(name, key, target.error()));
      limit.colour =
          ColourTarget{key == "xy" ? Diagram::xy : Diagram::uv, (*target)[0], (*target)[1], 0};
    } else if (key == "tolerance" || key == "min_luminous_transmittance") {
      auto number = spectrum_text::read_double(member);
      if (!number) return std::unexpected(in(name, key, number.error()));
      if (!std::isfinite(*number) || *number < 0) {
        return std::unexpected(in(name, key, "应为非负有限数值" + spectrum_text::at(member.end)));
      }
      (key == "tolerance" ? tolerance : limit.min_luminous_transmittance) = *number;
    } else if (key == "peak_nm") {
      auto range = pair_of(member);
      if (!range) return std::unexpected(in(name, key, range.error()));
      if ((*range)[0] > (*range)[1]) {
        return std::unexpected(in(name, key, "下限大于上限" + spectrum_text::at(member.end)));
      }
      limit.peak_nm = *range;
    } else {
      return std::unexpected(
          fmt::format("限值 “{}”：未知字段 "
                      "{}（可用：xy、uv、tolerance、min_luminous_transmittance、peak_nm）{}",
                      name, key, spectrum_text::at(member.end)));
    }
  }
  if (limit.colour.has_value() != tolerance.has_value()) {
    return std::unexpected(fmt::format("限值 “{}”：xy 或 uv 目标须与 tolerance 一起给出{}", name,
                                       spectrum_text::at(value.end)));
  }
  if (limit.colour) limit.colour->tolerance = *tolerance;
  return limit;
}

void check_colour(const ColourTarget& target, const Xy& xy, const Uv& uv, Verdict& verdict) {
  const bool in_xy = target.diagram == Diagram::xy;
  const double a = in_xy ? xy.x : uv.u;
  const double b = in_xy ? xy.y : uv.v;
  const double distance = std::hypot(a - target.a, b - target.b);
  if (distance <= target.tolerance) return;
  verdict.passed = false;
  verdict.reasons.push_back(fmt::format(
      "{} ({}, {}) 距目标 ({}, {}) {}，超出容差 {}", in_xy ? "xy" : "u′v′",
      spectrum_text::fixed(a, 4), spectrum_text::fixed(b, 4), shortest(target.a),
      shortest(target.b), spectrum_text::fixed(distance, 4), shortest(target.tolerance)));
}

void check_peak(const std::array<double, 2>& range, double peak_nm, Verdict& verdict) {
  if (peak_nm >= range[0] && peak_nm <= range[1]) return;
  verdict.passed = false;
  verdict.reasons.push_back(fmt::format("峰值波长 {} nm 不在 {}–{} nm 内", shortest(peak_nm),
                                        shortest(range[0]), shortest(range[1])));
}

}  // namespace

const Limit* Limits::find(std::string_view name) const {
  for (const auto& [key, limit] : by_name) {
    if (key == name) return &limit;
  }
  return nullptr;
}

std::expected<Limits, std::string> read_limits(std::string_view text) {
  const auto root = spectrum_text::parse_json(text);
  if (!root) return std::unexpected("限值文件 JSON 解析失败：" + root.error());
  auto object = spectrum_text::read_object(*root, "an object keyed by spectrum name");
  if (!object) return std::unexpected("限值文件：" + object.error());
  Limits limits;
  for (const auto& [name, value] : **object) {
    auto limit = limit_of(name, value);
    if (!limit) return std::unexpected(limit.error());
    limits.by_name.emplace_back(name, std::move(*limit));
  }
  return limits;
}

Verdict judge_filter(const Limit& limit, const FilterFigures& figures) {
  Verdict verdict;
  if (limit.colour) check_colour(*limit.colour, figures.xy, figures.uv, verdict);
  if (limit.min_luminous_transmittance &&
      !(figures.luminous_transmittance >= *limit.min_luminous_transmittance)) {
    verdict.passed = false;
    verdict.reasons.push_back(fmt::format("光通透过率 {} 低于下限 {}",
                                          spectrum_text::fixed(figures.luminous_transmittance, 5),
                                          shortest(*limit.min_luminous_transmittance)));
  }
  if (limit.peak_nm) check_peak(*limit.peak_nm, figures.peak_nm, verdict);
  return verdict;
}

Verdict judge_emitter(const Limit& limit, const EmitterFigures& figures) {
  Verdict verdict;
  if (limit.colour) check_colour(*limit.colour, figures.xy, figures.uv, verdict);
  if (limit.min_luminous_transmittance) {
    verdict.passed = false;
    verdict.reasons.push_back("光通透过率下限只适用于滤光片，此光谱按发光谱计算");
  }
  if (limit.peak_nm) check_peak(*limit.peak_nm, figures.peak_nm, verdict);
  return verdict;
}

}  // namespace spectrum_batch
