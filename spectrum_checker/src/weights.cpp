#include "spectrum_checker/weights.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "photopic_v_table.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_checker {
namespace {

// Blue-light hazard function of IEC 62471 (ICNIRP), 400 to 500 nm every 5 nm; dimensionless.
struct HazardRow {
  double wavelength_nm;
  double b;
};
constexpr std::array<HazardRow, 21> hazard_table{{
    {400, 0.1},  {405, 0.2},  {410, 0.4},  {415, 0.8},  {420, 0.9},  {425, 0.95}, {430, 0.98},
    {435, 1.0},  {440, 1.0},  {445, 0.97}, {450, 0.94}, {455, 0.9},  {460, 0.8},  {465, 0.7},
    {470, 0.62}, {475, 0.55}, {480, 0.45}, {485, 0.4},  {490, 0.22}, {495, 0.16}, {500, 0.1},
}};
static_assert(hazard_table.front().wavelength_nm == 400 &&
              hazard_table.back().wavelength_nm == 500);

// Linear interpolation in the table, for 400 <= lambda <= 500 nm.
double hazard_from_table(double wavelength_nm) {
  // k = number of table points strictly below lambda.
  std::size_t k = 0;
  while (k < hazard_table.size() && hazard_table[k].wavelength_nm < wavelength_nm) ++k;
  if (k == 0 || k == hazard_table.size()) return 0.1;
  const HazardRow& a = hazard_table[k - 1];
  const HazardRow& b = hazard_table[k];
  return ((b.b - a.b) * (wavelength_nm - a.wavelength_nm)) / (b.wavelength_nm - a.wavelength_nm) +
         a.b;
}

}  // namespace

double blue_hazard_b(double wavelength_nm) {
  if (wavelength_nm < 400) return 0.01;
  if (wavelength_nm <= 500) return hazard_from_table(wavelength_nm);
  if (wavelength_nm <= 600) return std::pow(10.0, (450.0 - wavelength_nm) / 50.0);
  if (wavelength_nm <= 700) return 0.001;
  return 0;  // above 700 nm, and NaN
}

double photopic_v(double wavelength_nm) {
  // std::round rounds halves away from zero: 380.5 nm reads the 381 nm entry.
  const double index = std::round(wavelength_nm - static_cast<double>(spectrum_grid::first_nm));
  if (!(index >= 0 && index <= static_cast<double>(spectrum_grid::count - 1))) return 0;
  return photopic_v_table()[static_cast<std::size_t>(index)].v;
}

}  // namespace spectrum_checker
