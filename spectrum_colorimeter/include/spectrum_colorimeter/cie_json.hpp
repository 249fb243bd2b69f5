#pragma once
// JSON form of a chromaticity (cie.hpp).

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

#include "spectrum_colorimeter/cie.hpp"

namespace spectrum_colorimeter {

// [x, y]; an absent chromaticity is null.
nlohmann::json to_json(const Xy& xy);
nlohmann::json to_json(const std::optional<Xy>& xy);

}  // namespace spectrum_colorimeter
