#include "spectrum_checker/input.hpp"

#include <algorithm>
#include <cstddef>

#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_checker {
namespace {

using spectrum_text::JsonValue;

// Each intensity is a number or null (a missing sample).
std::expected<std::vector<std::optional<double>>, std::string> read_intensities(
    const JsonValue& value) {
  auto array = spectrum_text::read_array(value, "a sequence");
  if (!array) return std::unexpected(array.error());
  std::vector<std::optional<double>> out;
  out.reserve((*array)->size());
  for (const JsonValue& element : **array) {
    if (spectrum_text::is_null(element)) {
      out.emplace_back(std::nullopt);
      continue;
    }
    auto number = spectrum_text::read_double(element);
    if (!number) return std::unexpected(number.error());
    out.emplace_back(*number);
  }
  return out;
}

bool is_intensity_key(std::string_view key) {
  return key == "spectrum" || key == "intensities" || key == "intensity";
}

// Where the source grid starts and ends must reach the standard grid's ends; the slack of 1e-9 nm
// lets grids computed in floating point through.
constexpr double covers_first_nm = 380.000000001;
constexpr double covers_last_nm = 779.999999999;

}  // namespace

std::expected<SpectrumJson, std::string> spectrum_json_from_json(const JsonValue& value) {
  auto object = spectrum_text::read_object(value, "struct SpectrumJson");
  if (!object) return std::unexpected(object.error());
  SpectrumJson out;
  bool has_intensities = false;
  // Members in document order, so the first fault in the text is the one reported.
  for (const auto& [key, member] : **object) {
    if (is_intensity_key(key)) {
      // The three names are one field: giving two of them is giving the field twice.
      if (has_intensities) {
        return std::unexpected("duplicate field `spectrum`" + spectrum_text::at(member.end));
      }
      auto intensities = read_intensities(member);
      if (!intensities) return std::unexpected(intensities.error());
      out.spectrum = std::move(*intensities);
      has_intensities = true;
    } else if (key == "wavelengths") {
      if (spectrum_text::is_null(member)) continue;  // null is the same as absent
      auto wavelengths = spectrum_text::read_double_list(member);
      if (!wavelengths) return std::unexpected(wavelengths.error());
      out.wavelengths = std::move(*wavelengths);
    }
  }
  if (!has_intensities) return std::unexpected(spectrum_text::missing_field("spectrum", value));
  return out;
}

std::expected<SpectrumJson, std::string> parse_spectrum_json(std::string_view text) {
  auto tree = spectrum_text::parse_json(text);
  if (!tree) return std::unexpected(tree.error());
  return spectrum_json_from_json(*tree);
}

std::expected<WhiteSpectrum, std::string> SpectrumJson::load(const SpectrumJson& input) {
  const std::size_t n = input.spectrum.size();
  if (n == 0) return std::unexpected("强度数组（spectrum）为空。");
  if (n == 1) return std::unexpected("强度数组至少需要 2 个点才能定义波长网格。");

  WhiteSpectrum out;
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<double>& intensity = input.spectrum[i];
    if (!intensity) {
      ++out.null_count;
      values[i] = 0;
    } else if (*intensity < 0) {
      ++out.negative_count;
      values[i] = 0;
    } else {
      values[i] = *intensity;
    }
  }

  std::vector<double> grid;
  if (!input.wavelengths || input.wavelengths->empty()) {
    // An even spread over the standard range: i * 400, divided by n - 1, plus 380.
    const double span_nm = static_cast<double>(spectrum_grid::last_nm - spectrum_grid::first_nm);
    grid.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      grid[i] = static_cast<double>(i) * span_nm / static_cast<double>(n - 1) +
                static_cast<double>(spectrum_grid::first_nm);
    }
  } else {
    const std::vector<double>& given = *input.wavelengths;
    if (given.size() != n) {
      return std::unexpected("wavelengths 长度（" + std::to_string(given.size()) +
                             "）与 spectrum 长度（" + std::to_string(n) + "）不一致。");
    }
    for (std::size_t i = 1; i < n; ++i) {
      if (!(given[i] > given[i - 1])) return std::unexpected("wavelengths 必须严格递增。");
    }
    if (given.front() > covers_first_nm || given.back() < covers_last_nm) {
      return std::unexpected("波长范围 " + spectrum_text::shortest(given.front()) + "–" +
                             spectrum_text::shortest(given.back()) +
                             " nm 未覆盖标准判定范围 380–780 nm，无法观测全部判定波段。");
    }
    grid = given;
  }

  out.wavelengths = WhiteSpectrum::standard_wavelengths();
  out.values.resize(spectrum_grid::count);
  // k = number of source wavelengths strictly below lambda; both grids increase, so k only walks
  // forward.
  std::size_t k = 0;
  for (std::size_t j = 0; j < spectrum_grid::count; ++j) {
    const double lambda = out.wavelengths[j];
    while (k < n && grid[k] < lambda) ++k;
    if (k == 0) {
      out.values[j] = values.front();
    } else if (k == n) {
      out.values[j] = values.back();
    } else {
      // Multiplying and dividing by exactly 1 change nothing (and divisions are slow): a source
      // on the standard grid.
      const double offset = lambda - grid[k - 1];
      const double step = grid[k] - grid[k - 1];
      double change = values[k] - values[k - 1];
      if (offset != 1) change = offset * change;
      if (step != 1) change = change / step;
      out.values[j] = values[k - 1] + change;
    }
  }
  return out;
}

}  // namespace spectrum_checker
