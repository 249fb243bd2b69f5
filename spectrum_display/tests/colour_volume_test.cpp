#include "spectrum_display/colour_volume.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace spectrum_display {
namespace {

constexpr Xy d65{0.3127, 0.3290};

AdditiveDisplay display_of(ReferenceId id) {
  return display_from_chromaticities(reference_gamut(id).primaries_xy, d65).value();
}

CielabGamut gamut_of(const AdditiveDisplay& display) { return cielab_gamut(display).value(); }

TEST(DisplayFromChromaticities, SrgbPrimariesHaveTheirPublishedLuminances) {
  // IEC 61966-2-1:1999 (and ITU-R BT.709-6 item 3.2): Y = 0.2126 R + 0.7152 G + 0.0722 B.
  const AdditiveDisplay srgb = display_of(ReferenceId::srgb);
  EXPECT_NEAR(srgb.r.Y, 0.2126, 5e-5);
  EXPECT_NEAR(srgb.g.Y, 0.7152, 5e-5);
  EXPECT_NEAR(srgb.b.Y, 0.0722, 5e-5);
  EXPECT_NEAR(srgb.r.X + srgb.g.X + srgb.b.X, 0.3127 / 0.3290, 1e-12);
}

TEST(DisplayFromChromaticities, RefusesPrimariesThatCannotMakeTheWhite) {
  const std::array<Xy, 3> srgb = reference_gamut(ReferenceId::srgb).primaries_xy;
  // Collinear primaries; a primary at y = 0; a white outside the triangle.
  EXPECT_FALSE(display_from_chromaticities({{{0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}}}, d65));
  EXPECT_FALSE(display_from_chromaticities({{srgb[0], srgb[1], {0.15, 0.0}}}, d65));
  EXPECT_FALSE(display_from_chromaticities(srgb, {0.2, 0.7}));
}

TEST(CielabGamut, SrgbHasTheMethodsReferenceVolume) {
  // The ICDM's reference computation of the method gives the sRGB solid 830 732 (the figure the
  // method's users check against); within 0.1 %.
  const double volume = gamut_volume(gamut_of(display_of(ReferenceId::srgb)));
  EXPECT_NEAR(volume, 830732, 830732 * 1e-3);
}

TEST(CielabGamut, TheVolumeDoesNotDependOnScaleOrOrderOfThePrimaries) {
  // The white is taken to L* = 100 whatever the display's luminance, and naming the primaries in
  // another order (which winds the cube's surface the other way round in XYZ) is the same solid.
  const AdditiveDisplay p3 = display_of(ReferenceId::dci_p3);
  const double volume = gamut_volume(gamut_of(p3));
  const auto scaled = [](const Xyz& c) { return Xyz{c.X * 350, c.Y * 350, c.Z * 350}; };
  const AdditiveDisplay bright{scaled(p3.r), scaled(p3.g), scaled(p3.b), {}};
  const AdditiveDisplay swapped{p3.g, p3.r, p3.b, {}};
  for (const AdditiveDisplay& same : {bright, swapped}) {
    EXPECT_NEAR(gamut_volume(gamut_of(same)), volume, volume * 1e-9);
  }
  EXPECT_GT(volume, 830732 * 1.2);  // a wider gamut than sRGB
}

TEST(CielabGamut, EachReferenceCoversItselfWhollyAndBt2020HoldsBt709) {
  for (const ReferenceId id : volume_references) {
    SCOPED_TRACE(reference_gamut(id).key);
    const ColourVolume own = colour_volume(gamut_of(display_of(id)));
    const auto& self = *std::find_if(own.coverage.begin(), own.coverage.end(),
                                     [&](const VolumeCoverage& c) { return c.reference == id; });
    EXPECT_NEAR(self.coverage_percent, 100, 1e-9);
    EXPECT_NEAR(self.reference_volume, own.volume, own.volume * 1e-12);
  }
  // BT.709's primaries lie inside BT.2020's triangle and both have the D65 white, so every
  // BT.709 drive is a BT.2020 drive within [0, 1]³: the BT.2020 solid holds the BT.709 one, and
  // their shared volume is BT.709's own.
  const CielabGamut bt709 = gamut_of(display_of(ReferenceId::srgb));
  const CielabGamut bt2020 = gamut_of(display_of(ReferenceId::bt2020));
  const double v709 = gamut_volume(bt709);
  const double v2020 = gamut_volume(bt2020);
  EXPECT_NEAR(gamut_intersection_volume(bt2020, bt709), v709, v709 * 2e-3);
  const ColourVolume of709 = colour_volume(bt709);
  EXPECT_NEAR(of709.coverage[2].coverage_percent, 100 * v709 / v2020, 0.2);
  EXPECT_LT(of709.coverage[2].coverage_percent, 60);
}

TEST(GamutRings, TheOuterRingEnclosesTheWholeVolume) {
  const CielabGamut gamut = gamut_of(display_of(ReferenceId::dci_p3));
  const double volume = gamut_volume(gamut);
  const auto rings = gamut_rings(gamut);
  constexpr double sector_rad = ring_sector_deg * std::numbers::pi / 180;
  double previous = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    SCOPED_TRACE(rings[k].l_star);
    EXPECT_DOUBLE_EQ(rings[k].l_star, 10.0 * double(k + 1));
    // The ring's area in the a*b* plane, Σ r² Δh / 2, is the volume up to its L*.
    double area = 0;
    for (const double r : rings[k].radius) area += r * r * sector_rad / 2;
    EXPECT_NEAR(area, rings[k].volume, rings[k].volume * 1e-12);
    EXPECT_GT(rings[k].volume, previous);
    previous = rings[k].volume;
  }
  EXPECT_NEAR(rings.back().volume, volume, volume * 1e-12);
}

TEST(CielabGamut, ABlackLevelLiftsTheBottomOfTheSolid) {
  // A neutral black of 2 % of the white has L* = 116 · 0.02^(1/3) − 16 = 15.5: nothing of the
  // solid lies below it, so the first ring (L* 10) is empty, and the solid is smaller.
  AdditiveDisplay display = display_of(ReferenceId::srgb);
  const Xyz white{display.r.X + display.g.X + display.b.X, 1,
                  display.r.Z + display.g.Z + display.b.Z};
  const Xyz black{0.02 * white.X, 0.02 * white.Y, 0.02 * white.Z};
  const auto lifted = [&](const Xyz& c) {
    return Xyz{c.X + black.X, c.Y + black.Y, c.Z + black.Z};
  };
  const AdditiveDisplay with_black{lifted(display.r), lifted(display.g), lifted(display.b), black};
  const CielabGamut gamut = gamut_of(with_black);
  const auto rings = gamut_rings(gamut);
  EXPECT_EQ(rings[0].volume, 0);
  EXPECT_GT(rings[1].volume, 0);
  EXPECT_LT(gamut_volume(gamut), 830732 * 0.95);
}

TEST(CielabGamut, ADesignComesOutTheSameAfterOthersAsInAFreshThread) {
  // The slicing keeps its buffers per thread from one design to the next, and tells the cells
  // this design has crossed by a mark that comes round again every 255 designs. Each design
  // must come out as a thread that never computed anything else makes it: a wide gamut; the
  // same primaries named in the other order (the surface wound the other way round); the same
  // with a bluish black, whose solid is not star-shaped about the L* axis, so that hundreds of
  // rays cross its surface more than once; and 254 times a display whose black is a fifth of
  // its white (L* 51.8, 116 · 0.2^(1/3) − 16), which crosses no cell below. The wide gamut comes
  // again 255 designs after itself, with nothing between that crossed the lower cells: they
  // still hold the marks they got from it.
  const AdditiveDisplay wide =
      display_from_chromaticities({{{0.69, 0.30}, {0.21, 0.70}, {0.15, 0.05}}}, d65).value();
  const auto lifted = [](const AdditiveDisplay& d, const Xyz& black) {
    const auto lift = [&](const Xyz& c) {
      return Xyz{c.X + black.X, c.Y + black.Y, c.Z + black.Z};
    };
    return AdditiveDisplay{lift(d.r), lift(d.g), lift(d.b), black};
  };
  const Xyz white{wide.r.X + wide.g.X + wide.b.X, 1, wide.r.Z + wide.g.Z + wide.b.Z};
  const std::vector<AdditiveDisplay> designs = {
      wide,
      {wide.g, wide.r, wide.b, {}},
      lifted(wide, {0.001, 0.0005, 0.004}),
      lifted(wide, {0.25 * white.X, 0.25 * white.Y, 0.25 * white.Z})};  // the white is 1.25
  std::vector<CielabGamut> fresh(designs.size());
  for (std::size_t k = 0; k < designs.size(); ++k) {
    std::thread([&] { fresh[k] = gamut_of(designs[k]); }).join();
  }
  EXPECT_GT(fresh[2].irregular.size(), 100u);
  EXPECT_EQ(fresh[3].outer[50 * gamut_hue_sectors], 0);  // L* 50 to 51
  EXPECT_GT(fresh[3].outer[52 * gamut_hue_sectors], 0);  // L* 52 to 53
  std::vector<std::size_t> order = {1, 2, 0};
  order.insert(order.end(), 254, 3);
  order.insert(order.end(), {0, 1, 2});
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::size_t k = order[n];
    const CielabGamut again = gamut_of(designs[k]);
    ASSERT_EQ(again.outer, fresh[k].outer) << "design " << k << ", computation " << n;
    ASSERT_EQ(again.irregular, fresh[k].irregular) << "design " << k << ", computation " << n;
    ASSERT_EQ(again.start, fresh[k].start) << "design " << k << ", computation " << n;
    ASSERT_EQ(again.chroma, fresh[k].chroma) << "design " << k << ", computation " << n;
  }
}

// Exact cubes come back exactly; everywhere else within 4 units in the last place of glibc's
// cbrt (itself within 1 of the exact root), across CIELAB's range and far beyond it.
TEST(CielabCubeRoot, AgreesWithTheLibrarysToTheLastPlaces) {
  for (const double root : {0.25, 0.5, 1.0, 2.0, 3.0, 10.0, 1024.0}) {
    EXPECT_EQ(cielab_cube_root(root * root * root), root);
  }
  const auto ulps_apart = [](double a, double b) {
    return std::abs(std::bit_cast<std::int64_t>(a) - std::bit_cast<std::int64_t>(b));
  };
  std::vector<double> samples;
  for (double t = 0.00886; t < 2; t *= 1.0001) samples.push_back(t);
  for (double t = 2; t < 1e300; t *= 1.37) samples.push_back(t);
  for (const double t : samples) {
    ASSERT_LE(ulps_apart(cielab_cube_root(t), std::cbrt(t)), 4) << t;
  }
  EXPECT_EQ(cielab_cube_root(std::numeric_limits<double>::max()),
            std::cbrt(std::numeric_limits<double>::max()));
  EXPECT_TRUE(std::isinf(cielab_cube_root(std::numeric_limits<double>::infinity())));
}

TEST(CielabGamut, RefusesAWhiteWithoutLuminance) {
  const AdditiveDisplay dark{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}};
  EXPECT_FALSE(cielab_gamut(dark).has_value());
  AdditiveDisplay broken = display_of(ReferenceId::srgb);
  broken.g.Y = std::nan("");
  EXPECT_FALSE(cielab_gamut(broken).has_value());
  // A white of Y = 1e-320 (a subnormal) is above zero, but taking it to Y = 100 needs a factor
  // of 1e322, beyond the largest double (1.8e308): no colour of it has a finite CIELAB.
  const AdditiveDisplay srgb = display_of(ReferenceId::srgb);
  const auto faint = [](const Xyz& c) { return Xyz{c.X * 1e-320, c.Y * 1e-320, c.Z * 1e-320}; };
  EXPECT_FALSE(cielab_gamut({faint(srgb.r), faint(srgb.g), faint(srgb.b), {}}).has_value());
}

}  // namespace
}  // namespace spectrum_display
