#pragma once
// The chromaticity diagram, in CIE 1931 xy or CIE 1976 u′v′: the spectral locus over a faint fill
// of its colours, the reference gamuts the user has chosen, the backlight's channel primaries and
// the panel's primaries behind the colour filters, the target region, and both white points.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/plot.hpp"
#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

struct LumoraApp;

// What the user chose to see in the diagram.
struct ChromaticityOptions {
  spectrum_display::ChromaticitySpace space = spectrum_display::ChromaticitySpace::xy;
  // One per entry of spectrum_display::reference_gamuts, in that order.
  std::array<bool, spectrum_display::reference_gamuts.size()> references{true, true, false, false,
                                                                         true};
};

// The chromaticity of every wavelength of the standard grid, from the 1 nm colour-matching
// functions; (0, 0) where x̄ + ȳ + z̄ is not positive.
std::vector<plot::Point> spectral_locus();

// A chromaticity in the chosen plane; none where u′v′ is undefined.
std::optional<plot::Point> to_plane(spectrum_display::ChromaticitySpace space,
                                    const spectrum_colorimeter::Xy& xy);

// Approximate display colour of a chromaticity: linear sRGB of (x, y, Y = 1) with negative
// components clipped, scaled to a largest component of 1, then sRGB-encoded; alpha as given.
ImU32 approximate_srgb(const spectrum_colorimeter::Xy& xy, unsigned char alpha);

// Points of the target circle's outline.
inline constexpr int target_circle_points = 96;

// The target's region as a closed outline in xy (the last corner joins the first): the square
// of ±tolerance in x and y, or, for a u′v′ target, the circle of that radius in u′v′ (empty when
// the target has no u′v′).
std::vector<spectrum_colorimeter::Xy> target_outline_xy(
    const spectrum_lumora::TargetWhitePoint& target);

// The plot's items and view for a report.
plot::Plot chromaticity_plot_items(const spectrum_lumora::StudioReport& report,
                                   const ChromaticityOptions& options);

// Read-out of a point of the plane: "x = 0.3127, y = 0.3290" or "u′ = …, v′ = …".
std::string chromaticity_readout(spectrum_display::ChromaticitySpace space, plot::Point p);

// Title row (plane switch and the gamut rings, reset, PNG), plot and read-out, `height` points
// tall; the gamut rings instead when they are chosen.
void chromaticity_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height);

}  // namespace lumora::app
