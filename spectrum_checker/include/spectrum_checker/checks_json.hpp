#pragma once
// JSON forms of the judgement (checks.hpp).

#include <expected>
#include <nlohmann/json.hpp>

#include "spectrum_checker/checks.hpp"

namespace spectrum_checker {

// JSON forms; keys come out sorted, infinite ratios as null.
nlohmann::json to_json(const CheckItem& item);
nlohmann::json to_json(const Metrics& metrics);
nlohmann::json to_json(const Report& report);

}  // namespace spectrum_checker
