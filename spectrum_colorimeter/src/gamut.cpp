#include "spectrum_colorimeter/gamut.hpp"

#include <cmath>
#include <vector>

#include "spectrum_colorimeter/gamut_json.hpp"

namespace spectrum_colorimeter {
namespace {

// Points closer than this in both coordinates are one point.
constexpr double kSamePointTolerance = 1e-12;
// Turns smaller than this (and straight edges) are left out of the hull.
constexpr double kMinTurn = 1e-15;

// Ascending x, ties ascending y; a NaN compares as equal.
bool before(const Xy& a, const Xy& b) {
  if (a.x < b.x) return true;
  if (b.x < a.x) return false;
  return a.y < b.y;
}

// A guarded insertion sort: stable, and safe even when NaNs make `before` inconsistent. The hull
// only ever sees a handful of points.
void stable_sort_points(std::vector<Xy>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (std::size_t j = i; j > 0 && before(points[j], points[j - 1]); --j) {
      std::swap(points[j], points[j - 1]);
    }
  }
}

double cross(const Xy& o, const Xy& a, const Xy& p) {
  return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
}

void extend_chain(std::vector<Xy>& chain, const Xy& p) {
  // A NaN cross product compares false and removes nothing.
  while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= kMinTurn) {
    chain.pop_back();
  }
  chain.push_back(p);
}

Coverage coverage_against(double rgb_area, double reference_area) {
  return {rgb_area, reference_area, rgb_area / reference_area * 100};
}

}  // namespace

double triangle_area(const std::array<Xy, 3>& p) {
  return std::abs(p[0].x * (p[1].y - p[2].y) + p[1].x * (p[2].y - p[0].y) +
                  p[2].x * (p[0].y - p[1].y)) *
         0.5;
}

CoveragePair coverage_of_area(double rgb_area) {
  return {coverage_against(rgb_area, kNtscArea), coverage_against(rgb_area, kBt2020Area)};
}

CoveragePair coverage_both(const std::array<Xy, 3>& rgb) {
  return coverage_of_area(triangle_area(rgb));
}

std::optional<double> convex_hull_area(std::span<const Xy> points) {
  if (points.size() < 2) return std::nullopt;
  std::vector<Xy> sorted(points.begin(), points.end());
  stable_sort_points(sorted);

  std::vector<Xy> distinct;
  for (const Xy& p : sorted) {
    if (!distinct.empty() && std::abs(p.x - distinct.back().x) < kSamePointTolerance &&
        std::abs(p.y - distinct.back().y) < kSamePointTolerance) {
      continue;
    }
    distinct.push_back(p);
  }
  if (distinct.size() < 3) return std::nullopt;

  std::vector<Xy> lower;
  for (const Xy& p : distinct) extend_chain(lower, p);
  std::vector<Xy> upper;
  for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) extend_chain(upper, *it);

  std::vector<Xy> hull(lower.begin(), lower.end() - 1);
  hull.insert(hull.end(), upper.begin(), upper.end() - 1);
  if (hull.size() < 3) return std::nullopt;

  double twice_signed = 0;
  for (std::size_t k = 0; k < hull.size(); ++k) {
    const Xy& a = hull[k];
    const Xy& b = hull[(k + 1) % hull.size()];
    twice_signed += a.x * b.y - a.y * b.x;
  }
  const double area = std::abs(twice_signed) * 0.5;
  if (!(area > 0) || !std::isfinite(area)) return std::nullopt;
  return area;
}

nlohmann::json to_json(const Coverage& coverage) {
  return {{"coverage_percent", coverage.coverage_percent},
          {"reference_area", coverage.reference_area},
          {"rgb_area", coverage.rgb_area}};
}

nlohmann::json to_json(const CoveragePair& pair) {
  return nlohmann::json::array({to_json(pair.ntsc), to_json(pair.bt2020)});
}

}  // namespace spectrum_colorimeter
