#pragma once
// The standard grid every spectrum of the system lives on: 380 to 780 nm in steps of 1 nm,
// 401 samples, sample i at 380 + i nm. The one definition; every library, the window's fields
// and plots use it.

#include <array>
#include <cstddef>

namespace spectrum_grid {

inline constexpr int first_nm = 380;
inline constexpr int last_nm = 780;
inline constexpr int step_nm = 1;
inline constexpr std::size_t count = (last_nm - first_nm) / step_nm + 1;
static_assert(count == 401);

// The wavelength of sample `index` (nm), exact in integer and floating point.
constexpr int nm_at(std::size_t index) { return first_nm + static_cast<int>(index) * step_nm; }
constexpr double wavelength_at(std::size_t index) { return static_cast<double>(nm_at(index)); }

// The sample of a whole wavelength on the grid (first_nm <= nm <= last_nm).
constexpr std::size_t index_of(int nm) {
  return static_cast<std::size_t>((nm - first_nm) / step_nm);
}

// True for a whole wavelength that has a sample.
constexpr bool contains(int nm) {
  return nm >= first_nm && nm <= last_nm && (nm - first_nm) % step_nm == 0;
}

// 380.0, 381.0, ..., 780.0.
inline constexpr std::array<double, count> wavelengths_nm = [] {
  std::array<double, count> nm{};
  for (std::size_t i = 0; i < count; ++i) nm[i] = wavelength_at(i);
  return nm;
}();

}  // namespace spectrum_grid
