#pragma once
// Checks shared by the library's entry points (private header).

#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "spectrum_display/error.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_display {

// A fault when the spectrum is not one finite value per grid wavelength.
inline std::optional<DisplayError> check_spectrum(std::span<const double> values,
                                                  const std::string& input) {
  if (values.size() != spectrum_grid::count) return WrongLength{input, values.size()};
  for (const double value : values) {
    if (!std::isfinite(value)) return NonFiniteValues{input};
  }
  return std::nullopt;
}

}  // namespace spectrum_display
