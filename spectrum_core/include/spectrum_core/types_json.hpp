#pragma once
// JSON forms of the request vocabulary (types.hpp) and their readers.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "spectrum_core/types.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_core {

// JSON forms: objects whose keys are the field names in declaration order.
nlohmann::ordered_json to_json(const SamplingConfig& sampling);
nlohmann::ordered_json to_json(OperatingMode mode);
nlohmann::ordered_json to_json(Normalization normalization);
nlohmann::ordered_json to_json(const Extensions& extensions);
nlohmann::ordered_json to_json(const SpectrumRequest& request);
nlohmann::ordered_json to_json(const SpectrumPoint& point);
nlohmann::ordered_json to_json(const SpectrumMetrics& metrics);

// Readers of those forms; every key is required except a request's "sampling" (default grid)
// and "extensions" (empty). Unknown keys are ignored; errors are the reader's fault text.
using JsonError = std::string;
std::expected<SamplingConfig, JsonError> sampling_config_from_json(
    const spectrum_text::JsonValue& value);
std::expected<OperatingMode, JsonError> operating_mode_from_json(
    const spectrum_text::JsonValue& value);
std::expected<Normalization, JsonError> normalization_from_json(
    const spectrum_text::JsonValue& value);
std::expected<Extensions, JsonError> extensions_from_json(const spectrum_text::JsonValue& value);
std::expected<SpectrumRequest, JsonError> spectrum_request_from_json(
    const spectrum_text::JsonValue& value);
std::expected<SpectrumPoint, JsonError> spectrum_point_from_json(
    const spectrum_text::JsonValue& value);
std::expected<SpectrumMetrics, JsonError> spectrum_metrics_from_json(
    const spectrum_text::JsonValue& value);

}  // namespace spectrum_core
