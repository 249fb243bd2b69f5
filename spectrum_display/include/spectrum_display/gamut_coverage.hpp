#pragma once
// Reference colour gamuts and how much of each a set of three primaries covers, in CIE 1931 xy and
// in CIE 1976 u′v′, by area ratio and by overlap (the area both gamuts share).

#include <array>
#include <span>
#include <string_view>

#include "spectrum_display/ucs.hpp"

namespace spectrum_display {

// A point of a chromaticity plane: (x, y) or (u′, v′).
struct PlanePoint {
  double x = 0;
  double y = 0;
};

enum class ReferenceId { srgb, dci_p3, adobe_rgb, ntsc, bt2020 };

struct ReferenceGamut {
  ReferenceId id;
  std::string_view key;            // stable identifier: "srgb", "dci_p3", ...
  std::string_view name;           // as people write it
  std::array<Xy, 3> primaries_xy;  // R, G, B
};

// The reference gamuts, in the order of ReferenceId. Primaries (CIE 1931 xy):
// - sRGB / BT.709: ITU-R BT.709-6 item 1.4; IEC 61966-2-1:1999.
// - DCI-P3: SMPTE RP 431-2:2011 (the same primaries as Display P3, SMPTE EG 432-1).
// - Adobe RGB (1998): Adobe RGB (1998) Color Image Encoding, version 2005-05, section 4.3.
// - NTSC (1953): FCC 1953 colour standard, as in ITU-R BT.470-6 (System M).
// - BT.2020: ITU-R BT.2020-2 item 3.3.
inline constexpr std::array<ReferenceGamut, 5> reference_gamuts = {{
    {ReferenceId::srgb,
     "srgb",
     "sRGB / BT.709",
     {{{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}}}},
    {ReferenceId::dci_p3, "dci_p3", "DCI-P3", {{{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}}},
    {ReferenceId::adobe_rgb,
     "adobe_rgb",
     "Adobe RGB (1998)",
     {{{0.6400, 0.3300}, {0.2100, 0.7100}, {0.1500, 0.0600}}}},
    {ReferenceId::ntsc, "ntsc", "NTSC (1953)", {{{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}}}},
    {ReferenceId::bt2020, "bt2020", "BT.2020", {{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}}},
}};

const ReferenceGamut& reference_gamut(ReferenceId id);

// A polygon (or a triangle of primaries) whose area is at most this, in squared chromaticity
// units, is degenerate: collinear or coincident points. Real gamuts measure about 0.1 in xy.
inline constexpr double degenerate_area = 1e-12;

// Area enclosed by the polygon, in either winding (shoelace). 0 when any coordinate is not finite
// or the area is not above degenerate_area.
double polygon_area(std::span<const PlanePoint> polygon);

// Area shared by two convex polygons given in either winding (each brought to counter-clockwise
// order, then one clipped by every edge of the other, Sutherland–Hodgman; exact for convex
// polygons up to rounding). 0 when either is degenerate or holds a non-finite coordinate, and when
// they are disjoint or only touch.
double convex_intersection_area(std::span<const PlanePoint> a, std::span<const PlanePoint> b);

enum class ChromaticitySpace { xy, uv };

// "xy" or "uv".
std::string_view space_key(ChromaticitySpace space);

// The triangle of three xy primaries in a plane. In u′v′ each vertex is mapped: u′v′ is a
// projective image of xy, so straight edges stay straight and the mapped triangle is exactly the
// image of the xy triangle. A vertex without u′v′ becomes NaN (a degenerate triangle).
std::array<PlanePoint, 3> triangle_in(ChromaticitySpace space, const std::array<Xy, 3>& xy);

struct GamutCoverage {
  double area_ratio_percent = 0;  // area of the primaries' triangle / reference area × 100
  double overlap_percent = 0;     // shared area / reference area × 100, at most 100
};

// Coverage of the reference by the primaries (R, G, B in xy) in the given plane. A degenerate or
// non-finite triangle of primaries gives 0 for both figures, never NaN.
GamutCoverage coverage_of(const std::array<Xy, 3>& primaries_xy, const ReferenceGamut& reference,
                          ChromaticitySpace space);

}  // namespace spectrum_display
