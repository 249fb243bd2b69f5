#include "spectrum_colorimeter/gamut.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "spectrum_colorimeter/gamut_json.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_colorimeter {
namespace {

TEST(ReferenceAreas, AreTheTriangleFormulaOfTheirPrimaries) {
  EXPECT_EQ(triangle_area(kNtscPrimaries), kNtscArea);
  EXPECT_EQ(triangle_area(kBt2020Primaries), kBt2020Area);
  // Two units in the last place below the double nearest to 0.2118665.
  EXPECT_EQ(std::nextafter(std::nextafter(kBt2020Area, 1.0), 1.0), 0.2118665);
}

TEST(TriangleArea, IgnoresOrderAndOrientation) {
  std::array<Xy, 3> p = kNtscPrimaries;
  std::sort(p.begin(), p.end(), [](const Xy& a, const Xy& b) { return a.x < b.x; });
  do {
    EXPECT_NEAR(triangle_area(p), kNtscArea, 1e-16);
  } while (std::next_permutation(p.begin(), p.end(),
                                 [](const Xy& a, const Xy& b) { return a.x < b.x; }));
  EXPECT_EQ(triangle_area({{{0, 0}, {1, 0}, {0, 1}}}), 0.5);
}

TEST(CoverageBoth, ComparesTheTriangleWithBothReferences) {
  const CoveragePair ntsc = coverage_both(kNtscPrimaries);
  EXPECT_EQ(ntsc.ntsc.rgb_area, kNtscArea);
  EXPECT_EQ(ntsc.ntsc.reference_area, kNtscArea);
  EXPECT_EQ(ntsc.ntsc.coverage_percent, 100);
  EXPECT_EQ(ntsc.bt2020.rgb_area, kNtscArea);
  EXPECT_EQ(ntsc.bt2020.reference_area, kBt2020Area);
  EXPECT_NEAR(ntsc.bt2020.coverage_percent, 74.67, 0.005);

  const CoveragePair bt2020 = coverage_both(kBt2020Primaries);
  EXPECT_EQ(bt2020.bt2020.coverage_percent, 100);
  EXPECT_NEAR(bt2020.ntsc.coverage_percent, 133.92, 0.005);  // above 100 is normal

  const CoveragePair line = coverage_both({{{0.1, 0.1}, {0.2, 0.2}, {0.4, 0.4}}});
  EXPECT_EQ(line.ntsc.rgb_area, 0);
  EXPECT_EQ(line.ntsc.coverage_percent, 0);
  EXPECT_EQ(line.bt2020.coverage_percent, 0);
}

TEST(CoverageOfArea, DividesThenMultiplies) {
  // Multiplying by 100 first would give 77.74968394437421 and 58.055426412387064.
  const CoveragePair pair = coverage_of_area(0.123);
  EXPECT_EQ(pair.ntsc.coverage_percent, 0.123 / 0.1582 * 100);
  EXPECT_EQ(pair.bt2020.coverage_percent, 0.123 / 0.21186649999999996 * 100);
  EXPECT_NE(pair.ntsc.coverage_percent, 0.123 * 100 / 0.1582);
}

TEST(ConvexHullArea, MeasuresTheOutlineOfAnyPoints) {
  const Xy r{0.67, 0.33};
  const Xy g{0.21, 0.71};
  const Xy b{0.14, 0.08};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<Xy> points;
    std::optional<double> area;
  } cases[] = {
      {"triangle", {r, g, b}, kNtscArea},
      {"interior point", {r, g, b, {0.3, 0.3}}, kNtscArea},
      {"interior point first", {{0.3, 0.3}, b, r, g}, kNtscArea},
      {"coincident within 1e-12", {r, g, b, {b.x + 5e-13, b.y - 5e-13}}, kNtscArea},
      {"point on an edge", {r, g, b, {(r.x + b.x) / 2, (r.y + b.y) / 2}}, kNtscArea},
      {"unit square", {{1, 1}, {0, 0}, {1, 0}, {0, 1}}, 1.0},
      {"square and its centre", {{0.5, 0.5}, {1, 1}, {0, 0}, {1, 0}, {0, 1}}, 1.0},
      {"widening fourth point", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.0},
      {"collinear", {{0.1, 0.1}, {0.2, 0.2}, {0.4, 0.4}}, std::nullopt},
      {"collinear vertical", {{0.1, 0.1}, {0.1, 0.3}, {0.1, 0.2}}, std::nullopt},
      {"all coincident", {b, b, {b.x + 1e-13, b.y}}, std::nullopt},
      {"two points", {r, g}, std::nullopt},
      {"one point", {r}, std::nullopt},
      {"no points", {}, std::nullopt},
      {"a NaN point", {r, g, b, {nan, nan}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto area = convex_hull_area(c.points);
    ASSERT_EQ(area.has_value(), c.area.has_value()) << c.name;
    if (c.area) {
      EXPECT_NEAR(*area, *c.area, 1e-15) << c.name;
    }
  }
}

TEST(ConvexHullArea, FourthPointOutsideAddsItsTriangle) {
  // B2 below the R-B edge of the NTSC triangle adds the triangle R, B, B2.
  const Xy b2{0.3, 0.1};
  const std::vector<Xy> four{{0.14, 0.08}, {0.21, 0.71}, {0.67, 0.33}, b2};
  const auto area = convex_hull_area(four);
  ASSERT_TRUE(area.has_value());
  EXPECT_NEAR(*area, kNtscArea + triangle_area({{{0.67, 0.33}, {0.14, 0.08}, b2}}), 1e-15);
}

TEST(CoverageJson, WritesSortedKeysAndAPairAsAnArray) {
  using spectrum_text::JsonStyle;
  using spectrum_text::write_json;
  EXPECT_EQ(write_json(to_json(coverage_both(kNtscPrimaries)), JsonStyle::Compact),
            "[{\"coverage_percent\":100.0,\"reference_area\":0.1582,\"rgb_area\":0.1582},"
            "{\"coverage_percent\":74.66966226373685,\"reference_area\":0.21186649999999996,"
            "\"rgb_area\":0.1582}]");
  const Coverage broken{std::numeric_limits<double>::quiet_NaN(), kNtscArea,
                        std::numeric_limits<double>::infinity()};
  EXPECT_EQ(write_json(to_json(broken), JsonStyle::Compact),
            "{\"coverage_percent\":null,\"reference_area\":0.1582,\"rgb_area\":null}");
}

}  // namespace
}  // namespace spectrum_colorimeter
