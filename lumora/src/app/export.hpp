#pragma once
// The exported white-spectrum document: the white on the standard grid with the mixing ratio,
// the white point, the filtered primaries, the gamut coverage and the judgement items. Nothing in
// the program reads it back.

#include <nlohmann/json.hpp>

#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// Proposed name in the save dialog.
inline constexpr const char* export_default_file_name = "white_spectrum.json";

// The document; its objects keep their keys sorted, so it is written in ascending key order.
nlohmann::json build_export_json(const spectrum_lumora::StudioReport& report);

}  // namespace lumora::app
