#pragma once
// The gamut rings of the panel's CIELAB colour volume in the a*b* plane: one closed curve per L*
// step, each hue sector drawn as an arc at the sector's radius so that the area the curve encloses
// is the volume from L* = 0 up to that step; the bands between the rings are shaded from dark
// (low L*) to light.

#include <string>
#include <vector>

#include "app/plot.hpp"
#include "spectrum_display/colour_volume.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

struct LumoraApp;

// Points per hue sector's arc: 1° steps, so the drawn area is within 6e-5 of the ring's volume
// (a chord polygon loses 1 − sin(θ)/θ ≈ θ²/6 of a sector).
inline constexpr int ring_arc_steps = 10;

// A ring's outline in (a*, b*), counter-clockwise from hue 0: each sector's arc at its radius,
// joined to the next sector's by a radial step; closed (the last point is the first).
std::vector<plot::Point> ring_outline(const spectrum_display::GamutRing& ring);

// The shade of the band below a ring of lightness `l_star`: the grey of that CIELAB lightness,
// held between a dark and a light grey so that the lightest band still shows on the white plot.
ImU32 ring_band_colour(double l_star);

// The plot's items: each band filled from the outermost ring in, then every outline, named
// "L* 10" … "L* 100" in the legend.
plot::Plot gamut_rings_plot_items(const spectrum_display::ColourVolume& volume);

// The panel's colour volume, when the report holds one.
const spectrum_display::ColourVolume* report_colour_volume(
    const spectrum_lumora::StudioReport& report);

// Read-out of a point of the a*b* plane, with its chroma and hue angle.
std::string gamut_rings_readout(plot::Point p);

// The plot under the diagram's title row, or a note with the switch that asks for the volume.
void gamut_rings_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height);

}  // namespace lumora::app
