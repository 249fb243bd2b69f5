#pragma once
// JSON form of a run's report (pipeline.hpp), as the success document carries it.

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_lumora/pipeline.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_lumora {

nlohmann::json to_json(const StudioReport& report);

// The text of to_json(report), written as the value at the writer's position without building
// the tree (the panel part excepted).
void write_json(spectrum_text::JsonWriter& out, const StudioReport& report);

}  // namespace spectrum_lumora
