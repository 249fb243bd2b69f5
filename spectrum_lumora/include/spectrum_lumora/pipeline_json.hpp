#pragma once
// JSON form of a run's report (pipeline.hpp), as the success document carries it.

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_lumora {

nlohmann::json to_json(const StudioReport& report);

}  // namespace spectrum_lumora
