#pragma once
// A spectrum on the standard grid: 380 to 780 nm in steps of 1 nm, element i at 380 + i nm.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_grid/grid.hpp"
#include "spectrum_synthesizer/error.hpp"

namespace spectrum_synthesizer {

// Always spectrum_grid::count finite values; only from_values and from_intensity_text build one.
class Spectrum {
 public:
  // Takes the list as it is; LengthMismatch unless it holds spectrum_grid::count values,
  // NonFiniteValue when one of them is NaN or infinite.
  static std::expected<Spectrum, SynthesisError> from_values(std::vector<double> values);
  // from_values's checks alone: its error for these values, or nothing.
  static std::optional<SynthesisError> fault_of(std::span<const double> values);

  // Reads a column of intensities (see parse_intensity_column) and spreads it over the grid
  // (see align_to_grid); the notes say what was done to the data.
  static std::expected<Spectrum, SynthesisError> from_intensity_text(std::string_view text);

  const std::vector<double>& values() const { return values_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  Spectrum(std::vector<double> values, std::vector<std::string> notes)
      : values_(std::move(values)), notes_(std::move(notes)) {}

  std::vector<double> values_;
  std::vector<std::string> notes_;
};

// Intensities from text: one number per line, or several cells per line separated by commas,
// semicolons or tabs. Blank cells are skipped; every other cell must be a finite decimal number
// (white space around it allowed). Needs at least two numbers.
std::expected<std::vector<double>, SynthesisError> parse_intensity_column(std::string_view text);

// Resamples n >= 2 values taken as evenly spaced from 380 nm (first) to 780 nm (last) onto the
// grid by linear interpolation; 401 values come back unchanged.
std::vector<double> align_to_grid(std::span<const double> values);

}  // namespace spectrum_synthesizer
