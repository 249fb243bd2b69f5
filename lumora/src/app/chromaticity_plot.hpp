#pragma once
// The CIE 1931 xy diagram: spectral locus and purple line, the NTSC 1953 and BT.2020 triangles,
// the screen primaries behind the colour filters, the target region and the white point.

#include <vector>

#include "app/plot.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// The chromaticity of every wavelength of the standard grid, from the 1 nm colour-matching
// functions; (0, 0) where x̄ + ȳ + z̄ is not positive.
std::vector<plot::Point> spectral_locus();

// The plot's items and view for a report; drawn by chromaticity_plot.
plot::Plot chromaticity_plot_items(const spectrum_lumora::StudioReport& report);

// Strong label and plot, the full available width.
void chromaticity_plot(const spectrum_lumora::StudioReport& report);

}  // namespace lumora::app
