#pragma once
// JSON forms of the model warnings (warning.hpp) and their readers.

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_core/types_json.hpp"
#include "spectrum_core/warning.hpp"

namespace spectrum_core {

nlohmann::ordered_json to_json(WarningCode code);
nlohmann::ordered_json to_json(WarningSeverity severity);
nlohmann::ordered_json to_json(const ModelWarning& warning);

std::expected<WarningCode, JsonError> warning_code_from_json(const spectrum_text::JsonValue& value);
std::expected<WarningSeverity, JsonError> warning_severity_from_json(
    const spectrum_text::JsonValue& value);
std::expected<ModelWarning, JsonError> model_warning_from_json(
    const spectrum_text::JsonValue& value);

}  // namespace spectrum_core
