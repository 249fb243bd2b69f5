#pragma once
// Acceptance limits for named spectra, from a small JSON document keyed by column name:
//
//   {"CF_R": {"xy": [0.68, 0.31], "tolerance": 0.02, "min_luminous_transmittance": 0.1},
//    "LED 460": {"uv": [0.18, 0.13], "tolerance": 0.005, "peak_nm": [455, 465]}}
//
// "xy" or "uv" (one of them) with "tolerance": the colour must lie within that distance of the
// target in that diagram; "min_luminous_transmittance" (filters); "peak_nm" [lowest, highest]
// (emitters and filters). Unknown members are refused, so a misspelt limit is never ignored.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spectrum_batch/figures.hpp"

namespace spectrum_batch {

enum class Diagram { xy, uv };

struct ColourTarget {
  Diagram diagram = Diagram::xy;
  double a = 0;  // x or u′
  double b = 0;  // y or v′
  double tolerance = 0;
};

struct Limit {
  std::optional<ColourTarget> colour;
  std::optional<double> min_luminous_transmittance;
  std::optional<std::array<double, 2>> peak_nm;
};

struct Limits {
  std::vector<std::pair<std::string, Limit>> by_name;  // document order

  const Limit* find(std::string_view name) const;
};

// The error is the user's text, with line and column.
std::expected<Limits, std::string> read_limits(std::string_view text);

struct Verdict {
  bool passed = true;
  std::vector<std::string> reasons;  // one per limit not met
};

Verdict judge_filter(const Limit& limit, const FilterFigures& figures);
Verdict judge_emitter(const Limit& limit, const EmitterFigures& figures);

}  // namespace spectrum_batch
