#include "spectrum_display/gamut_coverage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace spectrum_display {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr ChromaticitySpace spaces[] = {ChromaticitySpace::xy, ChromaticitySpace::uv};

using Polygon = std::vector<PlanePoint>;

Polygon reversed(Polygon p) {
  std::reverse(p.begin(), p.end());
  return p;
}

TEST(ReferenceGamuts, CarryTheirPublishedPrimariesAndKeys) {
  ASSERT_EQ(reference_gamuts.size(), 5u);
  const char* keys[] = {"srgb", "dci_p3", "adobe_rgb", "ntsc", "bt2020"};
  for (std::size_t k = 0; k < reference_gamuts.size(); ++k) {
    EXPECT_EQ(reference_gamuts[k].key, keys[k]);
    EXPECT_EQ(&reference_gamut(reference_gamuts[k].id), &reference_gamuts[k]);
  }
  // Areas by hand (shoelace over R, G, B): BT.709 0.11205, NTSC 0.1582, BT.2020 0.2118665.
  const double expected[] = {0.11205, 0.15200, 0.15115, 0.1582, 0.2118665};
  for (std::size_t k = 0; k < reference_gamuts.size(); ++k) {
    SCOPED_TRACE(reference_gamuts[k].key);
    const auto triangle = triangle_in(ChromaticitySpace::xy, reference_gamuts[k].primaries_xy);
    EXPECT_NEAR(polygon_area(triangle), expected[k], 1e-12);
  }
}

TEST(ConvexIntersection, MatchesAreasWorkedOutByHand) {
  const Polygon unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Equilateral triangle and its half-turn about the centre: they share a regular hexagon of
  // 2/3 of the triangle's area.
  const double h = std::sqrt(3.0) / 2;
  const Polygon up{{0, 0}, {1, 0}, {0.5, h}};
  const Polygon down{{0.5, -h / 3}, {1, 2 * h / 3}, {0, 2 * h / 3}};
  struct Case {
    const char* name;
    Polygon a;
    Polygon b;
    double area;
  };
  const Case cases[] = {
      {"identical", unit_square, unit_square, 1},
      {"quarter overlap", unit_square, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 0.25},
      {"square inside triangle, touching its edge", {{0, 0}, {2, 0}, {0, 2}}, unit_square, 1},
      {"corner of a triangle",
       {{0, 0}, {1, 0}, {0, 1}},
       {{0.5, 0}, {1.5, 0}, {1.5, 1}, {0.5, 1}},
       0.125},
      {"star of David", up, down, 2.0 / 3 * (h / 2)},
      {"disjoint", unit_square, {{2, 2}, {3, 2}, {3, 3}}, 0},
      {"sharing an edge", {{0, 0}, {1, 0}, {0, 1}}, {{1, 1}, {0, 1}, {1, 0}}, 0},
      {"sharing a corner", unit_square, {{1, 1}, {2, 1}, {2, 2}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Either winding, either order of the two.
    for (const Polygon& a : {c.a, reversed(c.a)}) {
      for (const Polygon& b : {c.b, reversed(c.b)}) {
        EXPECT_NEAR(convex_intersection_area(a, b), c.area, 1e-15);
        EXPECT_NEAR(convex_intersection_area(b, a), c.area, 1e-15);
      }
    }
  }
}

TEST(ConvexIntersection, DegenerateOrNonFinitePolygonsShareNothing) {
  const Polygon square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Polygon degenerate[] = {
      {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}},  // collinear
      {{0.1, 0.7}, {0.3, 0.1}, {0.2, 0.4}},  // collinear, but rounding leaves an area of 7e-18
      {{0, 0}, {1, 0}, {0.5, 1e-15}},        // a sliver below degenerate_area
      {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},  // coincident
      {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.1}},  // two coincident corners
      {{nan, 0.1}, {0.9, 0.1}, {0.1, 0.9}},
      {{inf, 0.1}, {0.9, 0.1}, {0.1, 0.9}},
      {{0.1, 0.1}, {0.9, 0.1}},
      {},
  };
  for (const Polygon& p : degenerate) {
    EXPECT_EQ(polygon_area(p), 0.0);
    EXPECT_EQ(convex_intersection_area(p, square), 0.0);
    EXPECT_EQ(convex_intersection_area(square, p), 0.0);
  }
}

TEST(Coverage, EachReferenceCoversItselfCompletely) {
  for (const ReferenceGamut& reference : reference_gamuts) {
    for (const ChromaticitySpace space : spaces) {
      SCOPED_TRACE(::testing::Message() << reference.key << " in " << space_key(space));
      const GamutCoverage c = coverage_of(reference.primaries_xy, reference, space);
      EXPECT_NEAR(c.area_ratio_percent, 100, 1e-12);
      EXPECT_NEAR(c.overlap_percent, 100, 1e-12);
    }
  }
}

TEST(Coverage, AGamutInsideTheReferenceOverlapsByItsAreaRatio) {
  const ReferenceGamut& bt709 = reference_gamut(ReferenceId::srgb);
  const ReferenceGamut& bt2020 = reference_gamut(ReferenceId::bt2020);
  for (const ChromaticitySpace space : spaces) {
    SCOPED_TRACE(space_key(space));
    const GamutCoverage inside = coverage_of(bt709.primaries_xy, bt2020, space);
    EXPECT_GT(inside.area_ratio_percent, 30);
    EXPECT_NEAR(inside.overlap_percent, inside.area_ratio_percent, 1e-12);
    // The other way round the larger gamut exceeds 100 % by area but overlaps all of BT.709.
    const GamutCoverage outside = coverage_of(bt2020.primaries_xy, bt709, space);
    EXPECT_NEAR(outside.area_ratio_percent, 1e4 / inside.area_ratio_percent, 1e-9);
    EXPECT_NEAR(outside.overlap_percent, 100, 1e-12);
  }
  // In xy by hand: 0.11205 / 0.2118665 = 52.8871 %.
  EXPECT_NEAR(coverage_of(bt709.primaries_xy, bt2020, ChromaticitySpace::xy).area_ratio_percent,
              52.8871, 1e-4);
}

TEST(Coverage, OfAPartlyOverlappingGamutIsBelowItsAreaRatio) {
  // NTSC (1953) reaches further into green than DCI-P3 but not as far into red.
  const ReferenceGamut& p3 = reference_gamut(ReferenceId::dci_p3);
  const ReferenceGamut& ntsc = reference_gamut(ReferenceId::ntsc);
  for (const ChromaticitySpace space : spaces) {
    SCOPED_TRACE(space_key(space));
    const GamutCoverage c = coverage_of(ntsc.primaries_xy, p3, space);
    EXPECT_LT(c.overlap_percent, 100);
    EXPECT_LT(c.overlap_percent, c.area_ratio_percent);
    EXPECT_GT(c.overlap_percent, 50);
  }
}

TEST(Coverage, OfDegenerateOrDisjointPrimariesIsZeroNotNan) {
  using Primaries = std::array<Xy, 3>;
  const Primaries cases[] = {
      {{{0.3, 0.3}, {0.4, 0.4}, {0.5, 0.5}}},    // collinear
      {{{0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}}},    // coincident
      {{{nan, nan}, {0.3, 0.6}, {0.15, 0.06}}},  // a primary without chromaticity
      {{{0.64, 0.33}, {inf, 0.6}, {0.15, 0.06}}},
      {{{1.5, 0.0}, {1.6, 0.1}, {1.7, 0.0}}},        // far outside (no u′v′ at (1.5, 0))
      {{{0.80, 0.80}, {0.85, 0.80}, {0.80, 0.85}}},  // disjoint from every reference
  };
  for (const Primaries& primaries : cases) {
    for (const ReferenceGamut& reference : reference_gamuts) {
      const GamutCoverage xy = coverage_of(primaries, reference, ChromaticitySpace::xy);
      const GamutCoverage uv = coverage_of(primaries, reference, ChromaticitySpace::uv);
      EXPECT_EQ(xy.overlap_percent, 0.0);
      EXPECT_EQ(uv.overlap_percent, 0.0);
      EXPECT_FALSE(std::isnan(xy.area_ratio_percent));
      EXPECT_FALSE(std::isnan(uv.area_ratio_percent));
    }
  }
  // Only the degenerate ones have no area at all.
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(coverage_of(cases[k], reference_gamuts[0], ChromaticitySpace::xy).area_ratio_percent,
              0.0);
  }
}

TEST(TriangleIn, MapsVerticesToUvAndKeepsStraightEdgesStraight) {
  // The midpoint of an edge in xy maps onto the segment between the mapped ends in u′v′ (u′v′ is
  // projective in xy), so the mapped triangle is the exact image.
  const auto& primaries = reference_gamut(ReferenceId::bt2020).primaries_xy;
  const auto uv = triangle_in(ChromaticitySpace::uv, primaries);
  for (std::size_t k = 0; k < 3; ++k) {
    const Xy& a = primaries[k];
    const Xy& b = primaries[(k + 1) % 3];
    const auto mid = uv_from_xy({(a.x + b.x) / 2, (a.y + b.y) / 2});
    ASSERT_TRUE(mid.has_value());
    const PlanePoint& p = uv[k];
    const PlanePoint& q = uv[(k + 1) % 3];
    const double cross = (q.x - p.x) * (mid->v - p.y) - (q.y - p.y) * (mid->u - p.x);
    EXPECT_NEAR(cross, 0, 1e-15);
  }
}

}  // namespace
}  // namespace spectrum_display
