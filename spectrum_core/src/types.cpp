#include "spectrum_core/types.hpp"

#include <cmath>
#include <limits>

#include "spectrum_core/json_fields.hpp"
#include "spectrum_core/types_json.hpp"

namespace spectrum_core {

using spectrum_text::JsonValue;

std::int64_t grid_count(const SamplingConfig& sampling) {
  const double quotient = std::round((sampling.end_nm - sampling.start_nm) / sampling.step_nm);
  if (std::isnan(quotient)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double limit = 9223372036854775808.0;
  if (quotient >= limit) return std::numeric_limits<std::int64_t>::max();
  if (quotient <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(quotient);
}

std::vector<double> SamplingConfig::grid() const {
  const std::int64_t count = grid_count(*this);
  if (count < 0 || count > max_grid_count) return {};
  std::vector<double> wavelengths;
  wavelengths.reserve(static_cast<std::size_t>(count) + 1);
  for (std::int64_t i = 0; i <= count; ++i) {
    wavelengths.push_back(static_cast<double>(i) * step_nm + start_nm);
  }
  return wavelengths;
}

std::string_view to_string(OperatingMode mode) {
  switch (mode) {
    case OperatingMode::Transient:
      return "transient";
  }
  return "transient";
}

std::string_view to_string(Normalization normalization) {
  switch (normalization) {
    case Normalization::Peak:
      return "peak";
  }
  return "peak";
}

nlohmann::ordered_json to_json(const SamplingConfig& sampling) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["start_nm"] = sampling.start_nm;
  j["end_nm"] = sampling.end_nm;
  j["step_nm"] = sampling.step_nm;
  return j;
}

nlohmann::ordered_json to_json(OperatingMode mode) { return std::string(to_string(mode)); }

nlohmann::ordered_json to_json(Normalization normalization) {
  return std::string(to_string(normalization));
}

nlohmann::ordered_json to_json(const Extensions&) { return nlohmann::ordered_json::object(); }

nlohmann::ordered_json to_json(const SpectrumRequest& request) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["final_peak_nm"] = request.final_peak_nm;
  j["current_ma"] = request.current_ma;
  j["sampling"] = to_json(request.sampling);
  j["operating_mode"] = to_json(request.operating_mode);
  j["normalization"] = to_json(request.normalization);
  j["extensions"] = to_json(request.extensions);
  return j;
}

nlohmann::ordered_json to_json(const SpectrumPoint& point) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["wavelength_nm"] = point.wavelength_nm;
  j["relative_intensity"] = point.relative_intensity;
  return j;
}

nlohmann::ordered_json to_json(const SpectrumMetrics& metrics) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["requested_final_peak_nm"] = metrics.requested_final_peak_nm;
  j["sampled_peak_nm"] = metrics.sampled_peak_nm;
  j["target_fwhm_nm"] = metrics.target_fwhm_nm;
  j["sampled_fwhm_nm"] = metrics.sampled_fwhm_nm;
  j["left_half_max_nm"] = metrics.left_half_max_nm;
  j["right_half_max_nm"] = metrics.right_half_max_nm;
  j["centroid_nm"] = metrics.centroid_nm;
  j["sample_count"] = metrics.sample_count;
  return j;
}

std::expected<SamplingConfig, JsonError> sampling_config_from_json(const JsonValue& value) {
  const auto object = open_object(value, "struct SamplingConfig");
  if (!object) return std::unexpected(object.error());
  SamplingConfig sampling;
  for (auto [key, field] : {std::pair{"start_nm", &SamplingConfig::start_nm},
                            std::pair{"end_nm", &SamplingConfig::end_nm},
                            std::pair{"step_nm", &SamplingConfig::step_nm}}) {
    const auto number = object->number(key);
    if (!number) return std::unexpected(number.error());
    sampling.*field = *number;
  }
  return sampling;
}

std::expected<OperatingMode, JsonError> operating_mode_from_json(const JsonValue& value) {
  const auto index = read_variant(value, {"transient"});
  if (!index) return std::unexpected(index.error());
  return OperatingMode::Transient;
}

std::expected<Normalization, JsonError> normalization_from_json(const JsonValue& value) {
  const auto index = read_variant(value, {"peak"});
  if (!index) return std::unexpected(index.error());
  return Normalization::Peak;
}

std::expected<Extensions, JsonError> extensions_from_json(const JsonValue& value) {
  const auto object = open_object(value, "struct Extensions");
  if (!object) return std::unexpected(object.error());
  return Extensions{};
}

std::expected<SpectrumRequest, JsonError> spectrum_request_from_json(const JsonValue& value) {
  const auto object = open_object(value, "struct SpectrumRequest");
  if (!object) return std::unexpected(object.error());
  SpectrumRequest request;
  const auto peak = object->number("final_peak_nm");
  if (!peak) return std::unexpected(peak.error());
  request.final_peak_nm = *peak;
  const auto current = object->number("current_ma");
  if (!current) return std::unexpected(current.error());
  request.current_ma = *current;
  if (const JsonValue* member = object->optional("sampling")) {
    const auto sampling = sampling_config_from_json(*member);
    if (!sampling) return std::unexpected(sampling.error());
    request.sampling = *sampling;
  }
  const auto mode = object->member("operating_mode", operating_mode_from_json);
  if (!mode) return std::unexpected(mode.error());
  request.operating_mode = *mode;
  const auto normalization = object->member("normalization", normalization_from_json);
  if (!normalization) return std::unexpected(normalization.error());
  request.normalization = *normalization;
  if (const JsonValue* member = object->optional("extensions")) {
    const auto extensions = extensions_from_json(*member);
    if (!extensions) return std::unexpected(extensions.error());
  }
  return request;
}

std::expected<SpectrumPoint, JsonError> spectrum_point_from_json(const JsonValue& value) {
  const auto object = open_object(value, "struct SpectrumPoint");
  if (!object) return std::unexpected(object.error());
  const auto wavelength = object->number("wavelength_nm");
  if (!wavelength) return std::unexpected(wavelength.error());
  const auto intensity = object->number("relative_intensity");
  if (!intensity) return std::unexpected(intensity.error());
  return SpectrumPoint{*wavelength, *intensity};
}

std::expected<SpectrumMetrics, JsonError> spectrum_metrics_from_json(const JsonValue& value) {
  const auto object = open_object(value, "struct SpectrumMetrics");
  if (!object) return std::unexpected(object.error());
  SpectrumMetrics metrics;
  for (auto [key, field] : {
           std::pair{"requested_final_peak_nm", &SpectrumMetrics::requested_final_peak_nm},
           std::pair{"sampled_peak_nm", &SpectrumMetrics::sampled_peak_nm},
           std::pair{"target_fwhm_nm", &SpectrumMetrics::target_fwhm_nm},
           std::pair{"sampled_fwhm_nm", &SpectrumMetrics::sampled_fwhm_nm},
           std::pair{"left_half_max_nm", &SpectrumMetrics::left_half_max_nm},
           std::pair{"right_half_max_nm", &SpectrumMetrics::right_half_max_nm},
           std::pair{"centroid_nm", &SpectrumMetrics::centroid_nm},
       }) {
    const auto number = object->number(key);
    if (!number) return std::unexpected(number.error());
    metrics.*field = *number;
  }
  const auto count = object->member("sample_count", read_u64);
  if (!count) return std::unexpected(count.error());
  metrics.sample_count = *count;
  return metrics;
}

}  // namespace spectrum_core
