#pragma once
// Shared by the checker's tests: the embedded reference tables and small spectrum builders.

#include <charconv>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spectrum_checker/spectrum.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_checker::test_data {

extern const std::string_view cie_photopic_v_1nm;       // wavelength_nm,v
extern const std::string_view blue_light_hazard_b_5nm;  // wavelength_nm,b
extern const std::string_view report_golden;

struct CsvRow {
  double wavelength_nm;
  double value;
};

// A two-column CSV with one header row and LF line ends.
inline std::vector<CsvRow> read_csv(std::string_view text) {
  std::vector<CsvRow> rows;
  text.remove_prefix(text.find('\n') + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t comma = line.find(',');
    CsvRow row{};
    std::from_chars(line.data(), line.data() + comma, row.wavelength_nm);
    std::from_chars(line.data() + comma + 1, line.data() + line.size(), row.value);
    rows.push_back(row);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rows;
}

}  // namespace spectrum_checker::test_data

namespace spectrum_checker::testing {

// A spectrum on the standard grid with value f(lambda_nm) at each wavelength.
inline WhiteSpectrum on_grid(const std::function<double(double)>& f) {
  WhiteSpectrum s;
  s.wavelengths = WhiteSpectrum::standard_wavelengths();
  for (double nm : s.wavelengths) s.values.push_back(f(nm));
  return s;
}

// All zero except the given (wavelength_nm, value) samples.
inline WhiteSpectrum spikes(std::initializer_list<std::pair<int, double>> samples) {
  WhiteSpectrum s = on_grid([](double) { return 0.0; });
  for (const auto& [nm, value] : samples)
    s.values[static_cast<std::size_t>(nm - spectrum_grid::first_nm)] = value;
  return s;
}

}  // namespace spectrum_checker::testing
