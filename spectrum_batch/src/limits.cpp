#include "spectrum_batch/limits.hpp"

#include <fmt/format.h>

#include <cmath>

#include "spectrum_batch/error.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_batch {
namespace {

using spectrum_text::JsonValue;
using spectrum_text::shortest;

std::expected<std::array<double, 2>, LimitValueFault> pair_of(const JsonValue& value) {
  auto list = spectrum_text::read_double_list(value);
  if (!list) return std::unexpected(LimitValueFault{LimitValueProblem::json_reader, list.error()});
  if (list->size() != 2 || !std::isfinite((*list)[0]) || !std::isfinite((*list)[1])) {
    return std::unexpected(
        LimitValueFault{LimitValueProblem::not_two_finite_numbers, spectrum_text::at(value.end)});
  }
  return std::array<double, 2>{(*list)[0], (*list)[1]};
}

std::expected<Limit, LimitsFault> limit_of(const std::string& name, const JsonValue& value) {
  auto object = spectrum_text::read_object(value, "an object of limits");
  if (!object) return std::unexpected(LimitNotAnObject{name, object.error()});
  const auto bad = [&name](const std::string& key, LimitValueFault fault) {
    return std::unexpected(BadLimitValue{name, key, std::move(fault)});
  };
  Limit limit;
  std::optional<double> tolerance;
  for (const auto& [key, member] : **object) {
    if (key == "xy" || key == "uv") {
      if (limit.colour) {
        return bad(key, {LimitValueProblem::both_xy_and_uv, spectrum_text::at(member.end)});
      }
      auto target = pair_of(member);
      if (!target) return bad(key, target.error());
      limit.colour =
          ColourTarget{key == "xy" ? Diagram::xy : Diagram::uv, (*target)[0], (*target)[1], 0};
    } else if (key == "tolerance" || key == "min_luminous_transmittance") {
      auto number = spectrum_text::read_double(member);
      if (!number) return bad(key, {LimitValueProblem::json_reader, number.error()});
      if (!std::isfinite(*number) || *number < 0) {
        return bad(key, {LimitValueProblem::not_non_negative, spectrum_text::at(member.end)});
      }
      (key == "tolerance" ? tolerance : limit.min_luminous_transmittance) = *number;
    } else if (key == "peak_nm") {
      auto range = pair_of(member);
      if (!range) return bad(key, range.error());
      if ((*range)[0] > (*range)[1]) {
        return bad(key, {LimitValueProblem::lower_above_upper, spectrum_text::at(member.end)});
      }
      limit.peak_nm = *range;
    } else {
      return std::unexpected(UnknownLimitField{name, key, spectrum_text::at(member.end)});
    }
  }
  if (limit.colour.has_value() != tolerance.has_value()) {
    return std::unexpected(TargetWithoutTolerance{name, spectrum_text::at(value.end)});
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
  verdict.reasons.push_back(message(LimitMiss{
      ColourOutsideTolerance{in_xy, a, b, target.a, target.b, distance, target.tolerance}}));
}

void check_peak(const std::array<double, 2>& range, double peak_nm, Verdict& verdict) {
  if (peak_nm >= range[0] && peak_nm <= range[1]) return;
  verdict.passed = false;
  verdict.reasons.push_back(message(LimitMiss{PeakOutsideRange{peak_nm, range[0], range[1]}}));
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
  if (!root) return std::unexpected(message(LimitsFault{LimitsJsonSyntax{root.error()}}));
  auto object = spectrum_text::read_object(*root, "an object keyed by spectrum name");
  if (!object) return std::unexpected(message(LimitsFault{LimitsNotAnObject{object.error()}}));
  Limits limits;
  for (const auto& [name, value] : **object) {
    auto limit = limit_of(name, value);
    if (!limit) return std::unexpected(message(limit.error()));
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
    verdict.reasons.push_back(message(LimitMiss{LuminousTransmittanceBelow{
        figures.luminous_transmittance, *limit.min_luminous_transmittance}}));
  }
  if (limit.peak_nm) check_peak(*limit.peak_nm, figures.peak_nm, verdict);
  return verdict;
}

Verdict judge_emitter(const Limit& limit, const EmitterFigures& figures) {
  Verdict verdict;
  if (limit.colour) check_colour(*limit.colour, figures.xy, figures.uv, verdict);
  if (limit.min_luminous_transmittance) {
    verdict.passed = false;
    verdict.reasons.push_back(message(LimitMiss{TransmittanceLimitOnEmitter{}}));
  }
  if (limit.peak_nm) check_peak(*limit.peak_nm, figures.peak_nm, verdict);
  return verdict;
}

}  // namespace spectrum_batch
