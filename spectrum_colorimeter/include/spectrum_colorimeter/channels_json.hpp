#pragma once
// JSON forms of the filtered channels (channels.hpp).

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_colorimeter/channels.hpp"
#include "spectrum_colorimeter/cie_json.hpp"
#include "spectrum_colorimeter/gamut_json.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_colorimeter {

// Keys in ascending order as nlohmann::json keeps them; absent optionals are null.
nlohmann::json to_json(const ChannelPoint& point);
nlohmann::json to_json(const QuadEffect& effect);
nlohmann::json to_json(const ChannelsReport& report);

// The text of to_json(report), written as the value at the writer's position without a tree.
void write_json(spectrum_text::JsonWriter& out, const ChannelsReport& report);

}  // namespace spectrum_colorimeter
