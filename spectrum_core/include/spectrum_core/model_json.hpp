#pragma once
// JSON form of the model metadata (model.hpp) and its reader.

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_core/model.hpp"
#include "spectrum_core/types_json.hpp"

namespace spectrum_core {

nlohmann::ordered_json to_json(const ModelMetadata& metadata);
std::expected<ModelMetadata, JsonError> model_metadata_from_json(
    const spectrum_text::JsonValue& value);

}  // namespace spectrum_core
