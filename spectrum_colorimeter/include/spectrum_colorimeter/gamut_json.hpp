#pragma once
// JSON forms of gamut coverage (gamut.hpp).

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_colorimeter/gamut.hpp"

namespace spectrum_colorimeter {

// {"coverage_percent", "reference_area", "rgb_area"}; a pair is [NTSC, BT.2020].
nlohmann::json to_json(const Coverage& coverage);
nlohmann::json to_json(const CoveragePair& pair);

}  // namespace spectrum_colorimeter
