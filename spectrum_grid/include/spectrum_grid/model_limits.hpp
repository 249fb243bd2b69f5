#pragma once
// What the InGaN model accepts, inclusive: the final peak wavelength and the drive current. The
// model refuses anything outside; the window's fields hold typed values to these ranges.

namespace spectrum_grid {

inline constexpr double min_peak_nm = 440.0;
inline constexpr double max_peak_nm = 540.0;
inline constexpr double min_current_ma = 1.0;
inline constexpr double max_current_ma = 500.0;

}  // namespace spectrum_grid
