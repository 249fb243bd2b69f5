#include "spectrum_display/ucs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.hpp"

namespace spectrum_display {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Back from u′v′ to xy: E's (4/19, 9/19) is (1/3, 1/3), D65's published u′v′ its published xy to
// the digits given (CIE 15:2004 Table T.3), and any xy goes round and comes back; a u′v′ with
// 6u′ − 16v′ + 12 ≤ 0 has no xy.
TEST(Uv, BackToXyIsTheInverse) {
  const auto e = xy_from_uv({4.0 / 19, 9.0 / 19});
  ASSERT_TRUE(e.has_value());
  EXPECT_NEAR(e->x, 1.0 / 3, 1e-15);
  EXPECT_NEAR(e->y, 1.0 / 3, 1e-15);
  const auto d65 = xy_from_uv({0.1978, 0.4683});
  ASSERT_TRUE(d65.has_value());
  EXPECT_NEAR(d65->x, 0.31272, 1e-4);
  EXPECT_NEAR(d65->y, 0.32903, 1e-4);
  for (const Xy xy : {Xy{0.64, 0.33}, Xy{0.15, 0.06}, Xy{0.27, 0.26}, Xy{0.708, 0.292}}) {
    const auto back = xy_from_uv(*uv_from_xy(xy));
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, xy.x, 1e-15);
    EXPECT_NEAR(back->y, xy.y, 1e-15);
  }
  EXPECT_FALSE(xy_from_uv({0, 0.75}).has_value());  // denominator 0
  EXPECT_FALSE(xy_from_uv({nan, 0.4}).has_value());
}

// The u′v′ circle's image in xy: every point Δu′v′ = radius from the centre, at equal angles.
TEST(Uv, ACircleInUvIsDrawnThroughPointsAtItsRadius) {
  const Uv centre = *uv_from_xy({0.27, 0.26});
  const auto points = uv_circle_in_xy(centre, 0.01, 72);
  ASSERT_EQ(points.size(), 72u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Uv uv = *uv_from_xy(points[i]);
    EXPECT_NEAR(std::hypot(uv.u - centre.u, uv.v - centre.v), 0.01, 1e-14) << i;
    const double angle = std::atan2(uv.v - centre.v, uv.u - centre.u);
    const double expected = 2 * M_PI * static_cast<double>(i) / 72;
    EXPECT_NEAR(std::remainder(angle - expected, 2 * M_PI), 0, 1e-9) << i;
  }
  // Starting towards +u′: the first point lies right of the centre in u′ and at its v′.
  const Uv first = *uv_from_xy(points.front());
  EXPECT_NEAR(first.v, centre.v, 1e-14);
  EXPECT_GT(first.u, centre.u);
}

TEST(Uv, OfPublishedWhitePointsMatchesTheirPublishedUv) {
  // CIE 15:2004 Table T.3 (CIE 1931 2°): xy and u′v′ of D65 and A, to four decimals in u′v′.
  // Equal-energy E: (1/3, 1/3) gives (4/19, 9/19) exactly.
  struct Case {
    const char* name;
    Xy xy;
    Uv uv;
    double tolerance;
  };
  const Case cases[] = {
      {"D65", {0.31272, 0.32903}, {0.1978, 0.4683}, 0.5e-4},
      {"A", {0.44757, 0.40745}, {0.2560, 0.5243}, 0.5e-4},
      {"E", {1.0 / 3, 1.0 / 3}, {4.0 / 19, 9.0 / 19}, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto from_xy = uv_from_xy(c.xy);
    ASSERT_TRUE(from_xy.has_value());
    EXPECT_NEAR(from_xy->u, c.uv.u, c.tolerance);
    EXPECT_NEAR(from_xy->v, c.uv.v, c.tolerance);
    // Any XYZ of that chromaticity, at any scale, gives the same u′v′.
    for (const double scale : {1.0, 37.5, 1e-6}) {
      const Xyz xyz{c.xy.x * scale, c.xy.y * scale, (1 - c.xy.x - c.xy.y) * scale};
      const auto from_xyz = uv_from_xyz(xyz);
      ASSERT_TRUE(from_xyz.has_value());
      EXPECT_NEAR(from_xyz->u, from_xy->u, 1e-15);
      EXPECT_NEAR(from_xyz->v, from_xy->v, 1e-15);
    }
  }
}

TEST(Uv, IsAbsentWhenTheDenominatorIsNotPositiveOrNotFinite) {
  // −2x + 12y + 3 = 0 at (1.5, 0); negative at (3, 0).
  for (const Xy& xy : {Xy{1.5, 0}, Xy{3, 0}, Xy{nan, 0.3}, Xy{0.3, inf}}) {
    EXPECT_FALSE(uv_from_xy(xy).has_value()) << xy.x << ", " << xy.y;
  }
  for (const Xyz& xyz : {Xyz{0, 0, 0}, Xyz{-1, -1, -1}, Xyz{nan, 1, 1}, Xyz{inf, 1, 1}}) {
    EXPECT_FALSE(uv_from_xyz(xyz).has_value()) << xyz.X << ", " << xyz.Y << ", " << xyz.Z;
  }
}

TEST(SpectralLocusUv, FollowsThePublishedLocusOnEveryGridWavelength) {
  const auto locus = spectral_locus_uv();
  ASSERT_EQ(locus.size(), spectrum_grid::count);
  for (std::size_t i = 0; i < locus.size(); ++i) {
    ASSERT_EQ(locus[i].wavelength_nm, spectrum_grid::nm_at(i));
  }
  // CIE 018:2019 Table 6, every 5 nm, taken to u′v′. The product's rounded observer agrees with it
  // within 1e-4 in xy from 400 to 700 nm; outside, its table differs by up to 3e-3 in xy, which is
  // up to 8e-3 in u′v′ at 775 nm.
  int compared = 0;
  for (const auto& row : test_data::read_csv(test_data::cie1931_locus_xy_5nm)) {
    const int nm = static_cast<int>(row.at(0));
    SCOPED_TRACE(nm);
    const auto published = uv_from_xy({row.at(1), row.at(2)});
    ASSERT_TRUE(published.has_value());
    const Uv& ours = locus[spectrum_grid::index_of(nm)].uv;
    const double tolerance = nm >= 400 && nm <= 700 ? 2e-4 : 1e-2;
    EXPECT_NEAR(ours.u, published->u, tolerance);
    EXPECT_NEAR(ours.v, published->v, tolerance);
    ++compared;
  }
  EXPECT_EQ(compared, 81);
}

}  // namespace
}  // namespace spectrum_display
