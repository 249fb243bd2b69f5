#include "spectrum_display/gamut_coverage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace spectrum_display {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool all_finite(std::span<const PlanePoint> polygon) {
  return std::all_of(polygon.begin(), polygon.end(),
                     [](const PlanePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Twice the signed area: positive for counter-clockwise order.
double twice_signed_area(std::span<const PlanePoint> polygon) {
  double sum = 0;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    const PlanePoint& a = polygon[k];
    const PlanePoint& b = polygon[(k + 1) % polygon.size()];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum;
}

// Which side of the directed line a → b the point p lies: positive to the left.
double side(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

using Points = std::vector<PlanePoint>;

// `polygon` in counter-clockwise order into `out`; out stays empty when the polygon is degenerate
// or not finite.
void counter_clockwise(std::span<const PlanePoint> polygon, Points& out) {
  out.clear();
  if (polygon.size() < 3 || !all_finite(polygon)) return;
  const double twice = twice_signed_area(polygon);
  if (!(std::abs(twice) * 0.5 > degenerate_area)) return;
  for (const PlanePoint& p : polygon) out.push_back(p);
  if (twice < 0) std::reverse(out.begin(), out.end());
}

// Keeps the part of `subject` on the left of (or on) the directed line a → b.
void clip(Points& subject, Points& out, const PlanePoint& a, const PlanePoint& b) {
  out.clear();
  for (std::size_t k = 0; k < subject.size(); ++k) {
    const PlanePoint& p = subject[k];
    const PlanePoint& q = subject[(k + 1) % subject.size()];
    const double sp = side(a, b, p);
    const double sq = side(a, b, q);
    if (sp >= 0) out.push_back(p);
    // The edge p → q crosses the line strictly: add the crossing point. sp and sq have opposite
    // signs here, so sp − sq is not zero and t lies in (0, 1).
    if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
      const double t = sp / (sp - sq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  std::swap(subject, out);
}

}  // namespace

static_assert(
    [] {
      for (std::size_t k = 0; k < reference_gamuts.size(); ++k) {
        if (reference_gamuts[k].id != static_cast<ReferenceId>(k)) return false;
      }
      return true;
    }(),
    "reference_gamuts is indexed by ReferenceId");

const ReferenceGamut& reference_gamut(ReferenceId id) {
  return reference_gamuts[static_cast<std::size_t>(id)];
}

double polygon_area(std::span<const PlanePoint> polygon) {
  if (polygon.size() < 3 || !all_finite(polygon)) return 0;
  const double area = std::abs(twice_signed_area(polygon)) * 0.5;
  return area > degenerate_area ? area : 0;
}

double convex_intersection_area(std::span<const PlanePoint> a, std::span<const PlanePoint> b) {
  // Sutherland–Hodgman: `a` clipped by every edge of `b`, both counter-clockwise. The buffers are
  // kept per thread so that the coverage figures (twenty per analysis) allocate nothing after the
  // first call.
  thread_local Points subject;
  thread_local Points clipper;
  thread_local Points scratch;
  counter_clockwise(a, subject);
  counter_clockwise(b, clipper);
  if (subject.empty() || clipper.empty()) return 0;
  for (std::size_t k = 0; k < clipper.size() && !subject.empty(); ++k) {
    clip(subject, scratch, clipper[k], clipper[(k + 1) % clipper.size()]);
  }
  return polygon_area(subject);
}

std::string_view space_key(ChromaticitySpace space) {
  return space == ChromaticitySpace::xy ? "xy" : "uv";
}

std::array<PlanePoint, 3> triangle_in(ChromaticitySpace space, const std::array<Xy, 3>& xy) {
  std::array<PlanePoint, 3> triangle;
  for (std::size_t k = 0; k < 3; ++k) {
    if (space == ChromaticitySpace::xy) {
      triangle[k] = {xy[k].x, xy[k].y};
    } else if (const auto uv = uv_from_xy(xy[k])) {
      triangle[k] = {uv->u, uv->v};
    } else {
      triangle[k] = {nan, nan};
    }
  }
  return triangle;
}

GamutCoverage coverage_of(const std::array<Xy, 3>& primaries_xy, const ReferenceGamut& reference,
                          ChromaticitySpace space) {
  const auto primaries = triangle_in(space, primaries_xy);
  const auto ref = triangle_in(space, reference.primaries_xy);
  const double reference_area = polygon_area(ref);
  const double area = polygon_area(primaries);
  if (!(area > 0) || !(reference_area > 0)) return {};
  return {area / reference_area * 100,
          convex_intersection_area(primaries, ref) / reference_area * 100};
}

}  // namespace spectrum_display
