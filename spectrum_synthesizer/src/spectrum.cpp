#include "spectrum_synthesizer/spectrum.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "spectrum_grid/finite.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_synthesizer {
namespace {

constexpr std::string_view kBlank = " \t\r\f\v";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

// A cell is a number only when from_chars takes all of it; "+" is tolerated as a lead sign.
std::optional<double> read_number(std::string_view cell) {
  std::string_view digits = cell;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<SynthesisError> Spectrum::fault_of(std::span<const double> values) {
  if (values.size() != spectrum_grid::count) {
    return LengthMismatch{spectrum_grid::count, values.size()};
  }
  if (!spectrum_grid::all_finite(values)) return NonFiniteValue{};
  return std::nullopt;
}

std::expected<Spectrum, SynthesisError> Spectrum::from_values(std::vector<double> values) {
  if (auto fault = fault_of(values)) return std::unexpected(std::move(*fault));
  return Spectrum(std::move(values), {});
}

std::expected<Spectrum, SynthesisError> Spectrum::from_intensity_text(std::string_view text) {
  auto column = parse_intensity_column(text);
  if (!column) return std::unexpected(std::move(column.error()));
  std::vector<std::string> notes;
  if (column->size() != spectrum_grid::count) {
    notes.push_back("读入 " + std::to_string(column->size()) +
                    " 个强度值，按等间隔覆盖 380–780 nm 线性插值为 401 点（间隔 1 nm）");
  }
  return Spectrum(align_to_grid(*column), std::move(notes));
}

std::expected<std::vector<double>, SynthesisError> parse_intensity_column(std::string_view text) {
  if (text.find_first_not_of(" \t\r\f\v\n") == std::string_view::npos) {
    return std::unexpected(EmptyColumn{});
  }
  std::vector<double> values;
  std::size_t position = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find_first_of(",;\t\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view cell = trim(text.substr(start, end - start));
    if (!cell.empty()) {
      ++position;
      const auto value = read_number(cell);
      if (!value) return std::unexpected(UnparsableValue{position, std::string(cell)});
      values.push_back(*value);
    }
    start = end + 1;
  }
  if (values.empty()) return std::unexpected(NoValidValues{});
  if (values.size() < 2) return std::unexpected(TooFewPoints{values.size()});
  return values;
}

std::vector<double> align_to_grid(std::span<const double> values) {
  assert(values.size() >= 2);
  const std::size_t last = values.size() - 1;
  const double last_step = static_cast<double>(spectrum_grid::count - 1);
  std::vector<double> grid(spectrum_grid::count);
  for (std::size_t k = 0; k < spectrum_grid::count; ++k) {
    // Position of grid sample k on the source index scale; whole when the counts agree.
    const double t = static_cast<double>(k) * static_cast<double>(last) / last_step;
    const auto i = std::min(static_cast<std::size_t>(std::floor(t)), last);
    const std::size_t j = std::min(i + 1, last);
    const double f = t - static_cast<double>(i);
    grid[k] = values[i] * (1 - f) + values[j] * f;
  }
  return grid;
}

}  // namespace spectrum_synthesizer
