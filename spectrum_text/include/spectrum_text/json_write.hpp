#pragma once
// JSON text as the system writes it: keys in ascending byte order at every level (nlohmann::json
// keeps objects in a std::map), doubles in their shortest round-trip form with ".0" on whole
// values, NaN and infinities as null, strings UTF-8 with only the mandatory escapes.

#include <nlohmann/json.hpp>
#include <string>

namespace spectrum_text {

enum class JsonStyle {
  Indented,  // two spaces per level, one member or element per line, no final line break
  Compact,   // no white space between tokens
};

std::string write_json(const nlohmann::json& value, JsonStyle style);
// The same forms with the members of every object in the order they were inserted.
std::string write_json(const nlohmann::ordered_json& value, JsonStyle style);

// A double as a JSON number: 20.0, 0.27, 1e-7, 1.5e16; null when not finite.
std::string json_number(double value);

}  // namespace spectrum_text
