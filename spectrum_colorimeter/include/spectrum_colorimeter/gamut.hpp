#pragma once
// Gamut areas in the CIE 1931 xy plane and their coverage of NTSC (1953) and ITU-R BT.2020.
// Coverage is an area ratio, not an intersection: a gamut larger than the reference scores
// above 100 %.

#include <array>
#include <optional>
#include <span>

#include "spectrum_colorimeter/cie.hpp"

namespace spectrum_colorimeter {

// Reference primaries in the order R, G, B.
inline constexpr std::array<Xy, 3> kNtscPrimaries = {{{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}}};
inline constexpr std::array<Xy, 3> kBt2020Primaries = {
    {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}};

// triangle_area of the primaries above, in double precision. The BT.2020 value is two units in
// the last place below the double nearest to 0.2118665; this exact value is the one used.
inline constexpr double kNtscArea = 0.1582;
inline constexpr double kBt2020Area = 0.21186649999999996;

// One gamut against one reference.
struct Coverage {
  double rgb_area = 0;
  double reference_area = 0;
  double coverage_percent = 0;  // rgb_area / reference_area × 100, divided first
};

// Coverage figures always travel together, NTSC first.
struct CoveragePair {
  Coverage ntsc;
  Coverage bt2020;
};

// |x0 (y1 − y2) + x1 (y2 − y0) + x2 (y0 − y1)| × 0.5, whatever the order of the points.
double triangle_area(const std::array<Xy, 3>& points);

// Coverage of a gamut of the given area against both references.
CoveragePair coverage_of_area(double rgb_area);

// coverage_of_area of the triangle of three primaries given in any order.
CoveragePair coverage_both(const std::array<Xy, 3>& rgb);

// Area of the convex hull (monotone chain) of the points, which are not reordered. Nothing when
// fewer than three distinct points remain (within 1e-12), when all are collinear, or when the area
// is not positive and finite.
std::optional<double> convex_hull_area(std::span<const Xy> points);

}  // namespace spectrum_colorimeter
