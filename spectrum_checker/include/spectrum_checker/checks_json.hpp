#pragma once
// JSON forms of the judgement (checks.hpp).

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_checker/checks.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_checker {

// JSON forms; keys come out sorted, infinite ratios as null.
nlohmann::json to_json(const CheckItem& item);
nlohmann::json to_json(const Metrics& metrics);
nlohmann::json to_json(const Report& report);

// The text of to_json(report), written as the value at the writer's position without a tree.
void write_json(spectrum_text::JsonWriter& out, const Report& report);

}  // namespace spectrum_checker
