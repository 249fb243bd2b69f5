#pragma once
// CIE 1976 uniform chromaticity scale (u′, v′) from CIE 1931 xy or XYZ, and the spectrum locus
// drawn in it.

#include <optional>
#include <vector>

#include "spectrum_colorimeter/cie.hpp"

namespace spectrum_display {

using spectrum_colorimeter::Observer;
using spectrum_colorimeter::Xy;
using spectrum_colorimeter::Xyz;

// CIE 1976 UCS chromaticity coordinates u′, v′.
struct Uv {
  double u = 0;
  double v = 0;
};

// u′ = 4x / (−2x + 12y + 3), v′ = 9y / (−2x + 12y + 3) (CIE 15:2004, section 8.1). Absent when the
// denominator is not positive and finite, or a result is not finite.
std::optional<Uv> uv_from_xy(const Xy& xy);

// u′ = 4X / (X + 15Y + 3Z), v′ = 9Y / (X + 15Y + 3Z); absent under the same conditions.
std::optional<Uv> uv_from_xyz(const Xyz& xyz);

// The inverse of uv_from_xy: x = 9u′ / (6u′ − 16v′ + 12), y = 4v′ / (6u′ − 16v′ + 12) (CIE
// 15:2004, section 8.1, solved for x and y); absent when the denominator is not positive and
// finite, or a result is not finite.
std::optional<Xy> xy_from_uv(const Uv& uv);

// The circle of `radius` around `centre` in u′v′ (a tolerance of Δu′v′ ≤ radius) as it lies in
// CIE 1931 xy: `count` points at equal angles in u′v′, starting towards +u′, counter-clockwise.
// Each point is exactly (to rounding) Δu′v′ = radius from the centre; in xy the curve is closed
// but no circle. Points without an xy (far outside the diagram) are left out.
std::vector<Xy> uv_circle_in_xy(const Uv& centre, double radius, std::size_t count);

// One monochromatic stimulus of the observer.
struct LocusPoint {
  int wavelength_nm = 0;
  Uv uv;
};

// The spectrum locus in u′v′: one point per grid wavelength, from that row of the product's 1 nm
// observer (x̄, ȳ, z̄ taken as X, Y, Z), in ascending wavelength. A row whose u′v′ is undefined
// would be left out; the observer has none.
std::vector<LocusPoint> spectral_locus_uv();

}  // namespace spectrum_display
