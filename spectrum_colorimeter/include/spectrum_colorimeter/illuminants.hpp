#pragma once
// CIE standard illuminants as tabulated by the CIE, on the standard grid. (Illuminant A has a
// defining formula and is computed where it is used.)

#include <span>

#include "spectrum_grid/grid.hpp"

namespace spectrum_colorimeter {

// CIE standard illuminant D65, relative spectral power (S(560) = 100), element i at 380 + i nm:
// the CIE's 1 nm table (src/illuminant_d65.cpp).
std::span<const double, spectrum_grid::count> cie_d65();

}  // namespace spectrum_colorimeter
