#pragma once
// A self-describing record of one model prediction: model, request, metrics, spectrum and
// warnings, written as pretty-printed JSON with its keys in declaration order.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_core/model.hpp"
#include "spectrum_core/types.hpp"
#include "spectrum_core/warning.hpp"
#include "spectrum_io/error.hpp"

namespace spectrum_io {

struct SpectrumDocument {
  std::string schema_version;
  std::string app_version;
  spectrum_core::ModelMetadata model;
  spectrum_core::SpectrumRequest input;
  spectrum_core::SpectrumMetrics metrics;
  std::vector<spectrum_core::SpectrumPoint> spectrum;
  std::vector<spectrum_core::ModelWarning> warnings;
  spectrum_core::Extensions extensions;

  // Copies of the result's parts under schema "1.0", app "0.1.0".
  static SpectrumDocument from_result(const spectrum_core::SpectrumResult& result);

  // Two-space indentation, one member or element per line, no final line break.
  std::expected<std::string, SpectrumIoError> to_pretty_json() const;

  // All eight keys required (the request inside may omit sampling and extensions); faults are
  // JsonFailure. No contract check.
  static std::expected<SpectrumDocument, SpectrumIoError> from_json_str(std::string_view text);

  // Version "1.0", then as many points as the input's sampling implies; the first fault as
  // ContractViolation.
  std::expected<void, SpectrumIoError> validate() const;

  bool operator==(const SpectrumDocument&) const = default;
};

// The point count a sampling implies: round((end - start) / step), halves away from zero, as an
// unsigned count (a negative or NaN quotient counts as 0), plus 1, saturating at the largest
// count instead of wrapping to 0.
std::uint64_t expected_point_count(const spectrum_core::SamplingConfig& sampling);

}  // namespace spectrum_io
