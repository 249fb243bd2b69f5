#pragma once

#include <span>

#include "spectrum_checker/spectrum.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_checker {

struct PhotopicVRow {
  int wavelength_nm;
  double v;  // dimensionless
};

// The V(lambda) rows for 380 ... 780 nm, element i at 380 + i nm.
std::span<const PhotopicVRow, spectrum_grid::count> photopic_v_table();

}  // namespace spectrum_checker
