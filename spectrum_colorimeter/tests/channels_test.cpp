/*
 * Checks the three-channel display analysis from raw spectra to the JSON report. Most tests build
 * a Panel of synthetic spectra, change one thing in it, and run analyze, which passes the six
 * curves and an optional white to analyze_channels. Where results should match to the last bit the
 * tests compare with EXPECT_EQ, so the order of floating-point operations in the expected values
 * matters. The last tests call received_point and to_json directly with small hand-made data that
 * need not fill the grid.
 */
#include "spectrum_colorimeter/channels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "spectrum_colorimeter/channels_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_colorimeter {
namespace {

using Values = std::vector<double>;

// Sample i holds f at nm_at(i), so the result has the full 401 samples that the length check in
// analyze_channels demands.
Values on_grid(const std::function<double(double)>& f) {
  Values values(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) values[i] = f(spectrum_grid::nm_at(i));
  return values;
}

// The height is 1 at the centre and about 0.607 one sigma away. A centre on a whole nanometre hits
// a grid sample, so the maximum there is exactly 1.
double gaussian(double nm, double centre_nm, double sigma_nm) {
  const double d = (nm - centre_nm) / sigma_nm;
  return std::exp(-0.5 * d * d);
}

// Narrow triangular line, exactly zero more than `half_width_nm` from its centre.
double line(double nm, double centre_nm, double half_width_nm) {
  // With a half width of 3, offsets of 0, 1, 2 and 3 nm give 1, 2/3, 1/3 and 0. Without the max
  // the line would go negative further out.
  return std::max(0.0, 1 - std::abs(nm - centre_nm) / half_width_nm);
}

// A backlight and a panel: InGaN-like blue and green, KSF-like red lines (nothing below
// 590 nm), and three colour filters with transmissions in [0, 1]. CF_B is shut from 540 nm on.
struct Panel {
  // The blue and green peaks are 3.2 and 1.7 rather than 1, so a missing normalisation shows up in
  // the results.
  Values blue = on_grid([](double nm) { return 3.2 * gaussian(nm, 450, 9); });
  Values green = on_grid([](double nm) { return 1.7 * gaussian(nm, 530, 14); });
  // The lines are too far apart to overlap, so 631 nm holds the only peak, of exactly 1. A value
  // written into this channel by a test is therefore already its normalised value.
  Values red = on_grid(
      [](double nm) { return 0.5 * line(nm, 613, 3) + line(nm, 631, 3) + 0.4 * line(nm, 648, 3); });
  // A smooth step that passes half its maximum, 0.475, at 590 nm. It gives about 0.90 at 613 nm
  // and 0.94 at 631 nm, so the 631 nm line stays the strongest after filtering.
  Values cf_r = on_grid([](double nm) { return 0.95 / (1 + std::exp(-(nm - 590) / 8)); });
  Values cf_g = on_grid([](double nm) { return 0.85 * gaussian(nm, 530, 35); });
  // The hard cut to zero removes the red lines completely, so what red passes through CF_B comes
  // only from a leak that a test adds below 540 nm.
  Values cf_b = on_grid([](double nm) { return nm < 540 ? 0.9 * gaussian(nm, 450, 35) : 0.0; });

  // Sums the raw channels, before any normalisation, so the mix keeps their relative strengths of
  // 3.2, 1.7 and 1.
  Values white() const {
    Values mix(spectrum_grid::count);
    for (std::size_t i = 0; i < spectrum_grid::count; ++i) mix[i] = blue[i] + green[i] + red[i];
    return mix;
  }

  // Leaving the argument out means that no white was measured, which differs from passing a white
  // of all zeros: both yield no white point, but only the second is checked for length and finite
  // values.
  std::expected<ChannelsReport, ColorimeterError> analyze(
      std::optional<std::span<const double>> white_spectrum = std::nullopt) const {
    return analyze_channels(blue, green, red, cf_r, cf_g, cf_b, white_spectrum);
  }
};

// Twice the signed area: positive when p lies left of the edge a→b.
double side(const Xy& a, const Xy& b, const Xy& p) {
  // Corners taken in the order B1, R1, G1 run counter-clockwise in the xy plane, so a point inside
  // that triangle gives a positive value for all three edges.
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

TEST(AnalyzeChannels, GivesThreePrimariesAndTheirCoverage) {
  const Panel panel;
  const auto report = panel.analyze();
  ASSERT_TRUE(report.has_value());

  EXPECT_EQ(report->b1.label, "B1");
  EXPECT_EQ(report->g1.label, "G1");
  EXPECT_EQ(report->r1.label, "R1");
  EXPECT_EQ(report->b1.peak_nm, 450);
  EXPECT_EQ(report->g1.peak_nm, 530);
  EXPECT_EQ(report->r1.peak_nm, 631);
  EXPECT_EQ(report->b1.peak_value, 0.9);  // channel peak 1 at the filter's 0.9 peak
  // Each received spectrum is the channel scaled to peak 1 times the filter.
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    // Exact equality holds only if the code divides by the peak first and multiplies by the filter
    // second; another order can change the last bit.
    ASSERT_EQ(report->g1.spectrum[i], panel.green[i] / 1.7 * panel.cf_g[i]) << i;
  }

  // Primaries where a display engineer expects them: blue low left, green up, red right.
  ASSERT_TRUE(report->b1.xy && report->g1.xy && report->r1.xy);
  EXPECT_LT(report->b1.xy->x, 0.16);
  EXPECT_LT(report->b1.xy->y, 0.06);
  EXPECT_GT(report->g1.xy->y, 0.65);
  EXPECT_GT(report->r1.xy->x, 0.68);

  const Xy b = *report->b1.xy, g = *report->g1.xy, r = *report->r1.xy;
  // The terms stand in the order B, G, R because the comparisons below are exact; the next test
  // shows that the order can change the result.
  const double tri_area = 0.5 * std::abs(b.x * (g.y - r.y) + g.x * (r.y - b.y) + r.x * (b.y - g.y));
  ASSERT_TRUE(report->coverage_three.has_value());
  EXPECT_EQ(report->coverage_three->ntsc.rgb_area, tri_area);
  EXPECT_EQ(report->coverage_three->bt2020.rgb_area, tri_area);
  EXPECT_EQ(report->coverage_three->ntsc.coverage_percent, tri_area / kNtscArea * 100);
  EXPECT_EQ(report->coverage_three->bt2020.coverage_percent, tri_area / kBt2020Area * 100);
  // Narrow-band LED primaries beat the NTSC triangle.
  EXPECT_GT(report->coverage_three->ntsc.coverage_percent, 100);

  // The red lines are exactly zero between 420 and 500 nm, so the ratio is exactly 0 and every
  // four-point field must stay empty.
  EXPECT_EQ(report->r_blue_peak_ratio, 0);
  EXPECT_FALSE(report->quad_triggered);
  EXPECT_FALSE(report->b2.has_value());
  EXPECT_FALSE(report->coverage_four.has_value());
  EXPECT_FALSE(report->quad_effect.has_value());
  EXPECT_FALSE(report->white_xy.has_value());
  EXPECT_TRUE(report->warnings.empty());
}

TEST(AnalyzeChannels, TriangleAreaTakesItsTermsInTheOrderBGR) {
  // Summed in the order R, G, B the same area differs in the last bits for some primaries; sweep
  // the blue and green peaks until such cases turn up.
  int order_matters = 0;
  // Blue runs from 440 to 469 nm in steps of 1 and green from 515 to 542 nm in steps of 3, which
  // makes 30 × 10 = 300 panels.
  for (double blue_nm = 440; blue_nm < 470; blue_nm += 1) {
    for (double green_nm = 515; green_nm < 545; green_nm += 3) {
      Panel panel;
      panel.blue = on_grid([&](double nm) { return gaussian(nm, blue_nm, 9); });
      panel.green = on_grid([&](double nm) { return gaussian(nm, green_nm, 14); });
      const auto report = panel.analyze();
      ASSERT_TRUE(report.has_value() && report->coverage_three.has_value());
      const Xy b = *report->b1.xy, g = *report->g1.xy, r = *report->r1.xy;
      const double bgr = 0.5 * std::abs(b.x * (g.y - r.y) + g.x * (r.y - b.y) + r.x * (b.y - g.y));
      const double rgb = 0.5 * std::abs(r.x * (g.y - b.y) + g.x * (b.y - r.y) + b.x * (r.y - g.y));
      EXPECT_EQ(report->coverage_three->ntsc.rgb_area, bgr) << blue_nm << " " << green_nm;
      if (bgr != rgb) ++order_matters;
    }
  }
  // Guards the test itself: if both orders agreed for all the panels, the exact comparison above
  // could not tell which one the code uses.
  EXPECT_GT(order_matters, 0);
}

TEST(AnalyzeChannels, WhiteOnlyAddsItsChromaticity) {
  const Panel panel;
  const Values white = panel.white();
  const auto without = panel.analyze();
  const auto with = panel.analyze(white);
  ASSERT_TRUE(without.has_value());
  ASSERT_TRUE(with.has_value());
  ASSERT_TRUE(with->white_xy.has_value());
  EXPECT_EQ(with->white_xy->x, xy_of(white)->x);
  EXPECT_EQ(with->white_xy->y, xy_of(white)->y);
  // Blanking white_xy and comparing the whole reports catches any other field that starts to
  // depend on the white spectrum, including fields added later.
  auto same = to_json(*with);
  same["white_xy"] = nullptr;
  EXPECT_EQ(same, to_json(*without));

  // An all-zero white is accepted although an all-zero channel is an error: white is not scaled to
  // a peak, it merely has no chromaticity.
  const Values dark(spectrum_grid::count, 0.0);
  const auto dark_white = panel.analyze(dark);
  ASSERT_TRUE(dark_white.has_value());
  EXPECT_FALSE(dark_white->white_xy.has_value());
}

TEST(AnalyzeChannels, ScalingAChannelChangesNothing) {
  Panel scaled;
  // The factors are not powers of two, so scaling and normalising round differently in the last
  // bits. Hence the small tolerances, while the peak wavelength must still match exactly.
  for (double& v : scaled.blue) v *= 37.5;
  for (double& v : scaled.red) v *= 0.013;
  const auto base = Panel{}.analyze();
  const auto other = scaled.analyze();
  ASSERT_TRUE(base.has_value());
  ASSERT_TRUE(other.has_value());
  EXPECT_NEAR(other->b1.xy->x, base->b1.xy->x, 1e-14);
  EXPECT_NEAR(other->r1.xy->y, base->r1.xy->y, 1e-14);
  EXPECT_NEAR(other->coverage_three->ntsc.coverage_percent,
              base->coverage_three->ntsc.coverage_percent, 1e-10);
  EXPECT_EQ(other->r1.peak_nm, base->r1.peak_nm);
}

TEST(AnalyzeChannels, RedBlueLeakAboveOneTenthAddsB2) {
  // A normalised red value of exactly 0.1 at 460 nm does not trigger; the next double does.
  // The red peak is 2, so 0.2 normalises to exactly 0.1.
  const struct {
    double leak;
    bool triggered;
  } cases[] = {{0.2, false}, {std::nextafter(0.2, 1.0), true}, {0.0, false}, {1.0, true}};
  for (const auto& c : cases) {
    Panel panel;
    for (double& v : panel.red) v *= 2;
    // One sample carries the whole leak. Halving a double of this size is exact, so the ratio can
    // be compared with c.leak / 2 without a tolerance, even one step above the threshold.
    panel.red[spectrum_grid::index_of(460)] = c.leak;
    const auto report = panel.analyze();
    ASSERT_TRUE(report.has_value()) << c.leak;
    EXPECT_EQ(report->r_blue_peak_ratio, c.leak / 2) << c.leak;
    EXPECT_EQ(report->quad_triggered, c.triggered) << c.leak;
    ASSERT_EQ(report->b2.has_value(), c.triggered) << c.leak;
    if (c.triggered) {
      EXPECT_EQ(report->b2->label, "B2");
      // Red is zero elsewhere below 540 nm and CF_B is zero from there on, so B2 consists of this
      // single sample and must peak on it.
      EXPECT_EQ(report->b2->peak_nm, 460);
      EXPECT_EQ(report->b2->spectrum[spectrum_grid::index_of(460)],
                c.leak / 2 * panel.cf_b[spectrum_grid::index_of(460)]);
    }
  }

  // Leaks outside 420-500 nm do not count; the band ends are inclusive.
  const struct {
    std::uint32_t nm;
    double ratio;
  } edges[] = {{419, 0}, {420, 0.5}, {500, 0.5}, {501, 0}};
  for (const auto& e : edges) {
    Panel panel;
    // The red peak stays 1 at 631 nm, so a leak of 0.5 is also the expected ratio wherever it
    // counts.
    panel.red[spectrum_grid::index_of(e.nm)] = 0.5;
    const auto report = panel.analyze();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->r_blue_peak_ratio, e.ratio) << e.nm;
  }

  // A red channel peaking inside the band.
  Panel blue_red;
  // The maximum of 1 at 480 nm beats the 0.5 line at 631 nm, so the band's maximum is the
  // channel's own peak and the ratio reaches 1.
  blue_red.red = on_grid([](double nm) { return gaussian(nm, 480, 10) + 0.5 * line(nm, 631, 3); });
  const auto peaked = blue_red.analyze();
  ASSERT_TRUE(peaked.has_value());
  EXPECT_EQ(peaked->r_blue_peak_ratio, 1);
}

TEST(AnalyzeChannels, FourPointEffectWidensOnlyWhenB2LiesOutside) {
  // Violet leak at 415-425 nm: B2 lies below the B1-R1 edge and widens the gamut.
  Panel violet;
  // Only the samples from 420 nm up count towards the trigger, and 0.3 exceeds 0.1. Those from 415
  // to 419 nm still pass CF_B and pull B2 further towards violet.
  for (std::uint32_t nm = 415; nm <= 425; ++nm) violet.red[spectrum_grid::index_of(nm)] = 0.3;
  const auto wide = violet.analyze();
  ASSERT_TRUE(wide.has_value());
  ASSERT_TRUE(wide->b2 && wide->b2->xy);
  EXPECT_LT(side(*wide->b1.xy, *wide->r1.xy, *wide->b2->xy), 0);  // outside, below B1→R1
  ASSERT_TRUE(wide->quad_effect.has_value());
  EXPECT_TRUE(wide->quad_effect->expands);
  EXPECT_EQ(wide->quad_effect->tri_area, wide->coverage_three->ntsc.rgb_area);
  EXPECT_GT(wide->quad_effect->quad_area, wide->quad_effect->tri_area);
  ASSERT_TRUE(wide->coverage_four.has_value());
  // coverage_four must be built from the hull area found for quad_effect, not from a second
  // calculation, so the two are compared exactly.
  EXPECT_EQ(wide->coverage_four->ntsc.rgb_area, wide->quad_effect->quad_area);
  EXPECT_EQ(wide->coverage_four->bt2020.coverage_percent,
            wide->quad_effect->quad_area / kBt2020Area * 100);

  // A leak shaped like the blue channel, half its height: B2 is B1 scaled, the same point.
  Panel copy;
  // Blue is divided by its peak first, so the leak reaches 0.5 at 450 nm while red still peaks at
  // 1. Halving is exact, which is why the x coordinates can be compared without a tolerance.
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) copy.red[i] += 0.5 * (copy.blue[i] / 3.2);
  const auto same = copy.analyze();
  ASSERT_TRUE(same.has_value());
  ASSERT_TRUE(same->b2 && same->b2->xy);
  EXPECT_EQ(same->b2->xy->x, same->b1.xy->x);
  ASSERT_TRUE(same->quad_effect.has_value());
  EXPECT_FALSE(same->quad_effect->expands);
  EXPECT_NEAR(same->quad_effect->quad_area, same->quad_effect->tri_area, 1e-15);

  // A leaky CF_B passes the whole red channel, which also carries blue and green light: B2 is a
  // mix of all three primaries and falls inside their triangle.
  Panel inside;
  // A flat filter leaves the shape of a spectrum alone, so B2 gets the chromaticity of the red
  // channel itself. B1 does not move either.
  inside.cf_b.assign(spectrum_grid::count, 0.9);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    // The additions reach about 0.5 at 450 nm and 0.3 at 530 nm, both below the red peak of 1, so
    // the normalisation is unchanged and the blue ratio of about 0.5 triggers B2.
    inside.red[i] += 0.5 * (inside.blue[i] / 3.2) + 0.3 * (inside.green[i] / 1.7);
  }
  const auto within = inside.analyze();
  ASSERT_TRUE(within.has_value());
  ASSERT_TRUE(within->b2 && within->b2->xy);
  const Xy b = *within->b1.xy, g = *within->g1.xy, r = *within->r1.xy, b2 = *within->b2->xy;
  ASSERT_GT(side(b, r, b2), 0);  // the test's premise: B2 strictly inside B1-R1-G1
  ASSERT_GT(side(r, g, b2), 0);
  ASSERT_GT(side(g, b, b2), 0);
  ASSERT_TRUE(within->quad_effect.has_value());
  EXPECT_FALSE(within->quad_effect->expands);
  EXPECT_NEAR(within->quad_effect->quad_area, within->quad_effect->tri_area, 1e-15);
}

TEST(AnalyzeChannels, AHullLargerOnlyByRoundingDoesNotExpand) {
  // The NTSC triangle's area, and hulls one rounding step (about 1e-16) and 1e-14 larger.
  const double tri = kNtscArea;
  // A plain greater-than would call the second and third cases an expansion. The tolerance must
  // lie from 1e-16 up to, but not including, 1e-14, and a smaller hull must not count either.
  EXPECT_FALSE(four_point_expands(tri, tri));
  EXPECT_FALSE(four_point_expands(tri, std::nextafter(tri, 1.0)));
  EXPECT_FALSE(four_point_expands(tri, tri + 1e-16));
  EXPECT_TRUE(four_point_expands(tri, tri + 1e-14));
  EXPECT_FALSE(four_point_expands(tri, tri - 1e-14));
}

TEST(AnalyzeChannels, BlockedPrimaryHasNoPointAndNoGamut) {
  Panel panel;
  // A filter that blocks everything is valid input; the positive-peak rule applies to the
  // channels, not to the filters.
  panel.cf_g.assign(spectrum_grid::count, 0.0);
  for (std::uint32_t nm = 415; nm <= 425; ++nm) panel.red[spectrum_grid::index_of(nm)] = 0.3;
  const auto report = panel.analyze();
  ASSERT_TRUE(report.has_value());
  EXPECT_FALSE(report->g1.xy.has_value());
  EXPECT_EQ(report->g1.peak_value, 0);
  EXPECT_EQ(report->g1.peak_nm, 380);  // all zeros: the first sample holds the maximum
  // B2 needs only red and CF_B, so it survives the missing G1. The areas need all three primaries,
  // so coverage_three, coverage_four and quad_effect drop out together.
  EXPECT_TRUE(report->b2.has_value());
  EXPECT_FALSE(report->coverage_three.has_value());
  EXPECT_FALSE(report->coverage_four.has_value());
  EXPECT_FALSE(report->quad_effect.has_value());
}

TEST(AnalyzeChannels, WarnsOncePerFilterOutsideZeroToOne) {
  Panel panel;
  // Green is normalised to exactly 1 at 530 nm, so the received value there equals the filter
  // value, 1.02, and clipping would show at once.
  panel.cf_g[spectrum_grid::index_of(530)] = 1.02;
  const auto one = panel.analyze();
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->warnings.size(), 1u);
  EXPECT_EQ(one->warnings[0],
            "CF_G 存在 <0 或 >1 的取值（透射率语义下不常见），已按原值参与计算。");
  EXPECT_EQ(one->g1.spectrum[spectrum_grid::index_of(530)], 1.02);  // used, not clipped
  EXPECT_EQ(one->g1.peak_value, 1.02);

  // Two bad samples in CF_B must still give one warning. Together with index 400 in CF_R, they
  // also show that the check covers both ends of the grid.
  panel.cf_b[0] = -0.01;
  panel.cf_b[1] = -0.02;
  panel.cf_r[400] = 1.5;
  const auto three = panel.analyze();
  ASSERT_TRUE(three.has_value());
  ASSERT_EQ(three->warnings.size(), 3u);
  // The first five bytes are plain ASCII, so the cut cannot split a multi-byte character. Warnings
  // follow the order R, G, B, not the order in which the test broke the filters.
  EXPECT_EQ(three->warnings[0].substr(0, 5), "CF_R ");
  EXPECT_EQ(three->warnings[1].substr(0, 5), "CF_G ");
  EXPECT_EQ(three->warnings[2].substr(0, 5), "CF_B ");
}

TEST(AnalyzeChannels, RejectsBadInputsOneDefectAtATime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    // Each mutation gets a fresh panel and its own white, so defects do not carry over from case
    // to case.
    std::function<void(Panel&, Values&)> mutate;
  };
  const Case cases[] = {
      {"输入数据非法: blue 长度必须为 401（380–780 nm、间隔 1 nm），实际 400。",
       [](Panel& p, Values&) { p.blue.pop_back(); }},
      {"输入数据非法: cf_b 长度必须为 401（380–780 nm、间隔 1 nm），实际 0。",
       [](Panel& p, Values&) { p.cf_b.clear(); }},
      {"输入数据非法: white 长度必须为 401（380–780 nm、间隔 1 nm），实际 402。",
       [](Panel&, Values& w) { w.push_back(0); }},
      {"输入数据非法: green 含非有限值（NaN/Inf）。",
       [nan](Panel& p, Values&) { p.green[10] = nan; }},
      {"输入数据非法: cf_r 含非有限值（NaN/Inf）。",
       [inf](Panel& p, Values&) { p.cf_r[0] = -inf; }},
      {"输入数据非法: white 含非有限值（NaN/Inf）。", [inf](Panel&, Values& w) { w[400] = inf; }},
      {"输入数据非法: green 无正峰值（max = 0），无法归一化。",
       [](Panel& p, Values&) { p.green.assign(spectrum_grid::count, 0.0); }},
      {"输入数据非法: red 无正峰值（max = -0.25），无法归一化。",
       [](Panel& p, Values&) {
         p.red.assign(spectrum_grid::count, -0.5);
         // The message must report the largest signed value: -0.25, not the largest magnitude 0.5
         // and not 0.
         p.red[7] = -0.25;
       }},
      // The first failing check wins: inputs in order, length before values, values before peaks.
      {"输入数据非法: blue 长度必须为 401（380–780 nm、间隔 1 nm），实际 400。",
       [nan](Panel& p, Values&) {
         // Breaks both the length and the values of blue, and cf_r as well; only the length of
         // blue may be reported.
         p.blue.assign(400, nan);
         p.cf_r[0] = nan;
       }},
      {"输入数据非法: cf_g 含非有限值（NaN/Inf）。",
       [nan](Panel& p, Values&) {
         // The dark blue channel would fail the peak check, but the NaN in the later cf_g must
         // win: all inputs are tested for finite values before any peak is examined.
         p.blue.assign(spectrum_grid::count, 0.0);
         p.cf_g[3] = nan;
       }},
      {"输入数据非法: white 含非有限值（NaN/Inf）。",
       [nan](Panel& p, Values& w) {
         p.blue.assign(spectrum_grid::count, 0.0);
         w[0] = nan;
       }},
  };
  for (const Case& c : cases) {
    Panel panel;
    Values white = panel.white();
    // White was summed before this step, so a defect put into the panel does not spread into it
    // and cause a second failure.
    c.mutate(panel, white);
    panel.cf_g[0] = 2;  // a warning that must not survive the failure
    const auto report = panel.analyze(white);
    ASSERT_FALSE(report.has_value()) << c.text;
    EXPECT_EQ(to_string(report.error()), c.text);
  }
}

TEST(ReceivedPoint, TakesTheShorterLengthAndTheFirstPeak) {
  // The filter has three samples, so the fourth spectrum value is ignored. The products are 0.2,
  // 0.5 and 0.5, and the strict first maximum sits at index 1, which is 381 nm.
  const Values spectrum{0.2, 1.0, 0.5, 1.0};
  const Values cf{1.0, 0.5, 1.0};
  const ChannelPoint point = received_point("G1", spectrum, cf);
  EXPECT_EQ(point.spectrum, (Values{0.2, 0.5, 0.5}));
  EXPECT_EQ(point.peak_value, 0.5);
  EXPECT_EQ(point.peak_nm, 381);  // tie with 382 nm: the earlier sample wins

  // An empty input is no error here: the peak falls back to 0 at the first grid wavelength, 380
  // nm.
  const ChannelPoint empty = received_point("B2", {}, cf);
  EXPECT_TRUE(empty.spectrum.empty());
  EXPECT_EQ(empty.peak_value, 0);
  EXPECT_EQ(empty.peak_nm, 380);
  EXPECT_FALSE(empty.xy.has_value());

  // Doubling the largest double gives infinity, which must not leak into peak_value or into a
  // chromaticity.
  const double big = std::numeric_limits<double>::max();
  const ChannelPoint overflow = received_point("R1", Values{big}, Values{2.0});
  EXPECT_EQ(overflow.peak_value, 0);  // the infinite peak is not reported
  EXPECT_FALSE(overflow.xy.has_value());
}

TEST(ChannelsJson, WritesSortedKeysAndNullForAbsentParts) {
  using spectrum_text::JsonStyle;
  using spectrum_text::write_json;
  ChannelsReport report;
  // The points are filled by hand and need not agree with each other, such as two samples with a
  // peak at 450 nm. Only the writing is under test.
  report.b1 = {"B1", {0.5, 1.0}, 1.0, 450, Xy{0.15, 0.05}};
  report.g1 = {"G1", {0.0}, 0.0, 380, std::nullopt};
  report.r1 = {"R1", {}, 0.0, 380, Xy{0.7, 0.3}};
  report.r_blue_peak_ratio = 0.25;
  report.quad_triggered = true;
  report.b2 = ChannelPoint{"B2", {0.25}, 0.25, 381, Xy{0.2, 0.01}};
  report.quad_effect = QuadEffect{0.125, 0.25, true};
  // An area of 0.1582 equals the NTSC reference, so the first entry is exactly 100 percent and the
  // second is 0.1582 / 0.2118665, about 74.67 percent. coverage_three stays unset to show its
  // null.
  report.coverage_four = coverage_of_area(0.1582);
  report.white_xy = Xy{0.27, 0.26};
  report.warnings = {"CF_G 存在 <0 或 >1 的取值（透射率语义下不常见），已按原值参与计算。"};
  EXPECT_EQ(
      write_json(to_json(report), JsonStyle::Compact),
      "{\"b1\":{\"label\":\"B1\",\"peak_nm\":450.0,\"peak_value\":1.0,\"spectrum\":[0.5,1.0],"
      "\"xy\":[0.15,0.05]},"
      "\"b2\":{\"label\":\"B2\",\"peak_nm\":381.0,\"peak_value\":0.25,\"spectrum\":[0.25],"
      "\"xy\":[0.2,0.01]},"
      "\"coverage_four\":[{\"coverage_percent\":100.0,\"reference_area\":0.1582,\"rgb_area\":0."
      "1582},"
      "{\"coverage_percent\":74.66966226373685,\"reference_area\":0.21186649999999996,"
      "\"rgb_area\":0.1582}],"
      "\"coverage_three\":null,"
      "\"g1\":{\"label\":\"G1\",\"peak_nm\":380.0,\"peak_value\":0.0,\"spectrum\":[0.0],\"xy\":"
      "null},"
      "\"quad_effect\":{\"expands\":true,\"quad_area\":0.25,\"tri_area\":0.125},"
      "\"quad_triggered\":true,"
      "\"r1\":{\"label\":\"R1\",\"peak_nm\":380.0,\"peak_value\":0.0,\"spectrum\":[],"
      "\"xy\":[0.7,0.3]},"
      "\"r_blue_peak_ratio\":0.25,"
      "\"warnings\":[\"CF_G 存在 <0 或 >1 的取值（透射率语义下不常见），已按原值参与计算。\"],"
      "\"white_xy\":[0.27,0.26]}");

  ChannelsReport bare;
  // JSON has no NaN, so the number must come out as null rather than as invalid text.
  bare.r_blue_peak_ratio = std::numeric_limits<double>::quiet_NaN();
  const std::string text = write_json(to_json(bare), JsonStyle::Compact);
  // Only fragments are compared here; they pin the nulls of the optional parts and the empty
  // warnings list, which stays [] and does not become null.
  EXPECT_NE(text.find("\"b2\":null,\"coverage_four\":null,\"coverage_three\":null,"),
            std::string::npos);
  EXPECT_NE(text.find("\"r_blue_peak_ratio\":null,\"warnings\":[],\"white_xy\":null}"),
            std::string::npos);
}

}  // namespace
}  // namespace spectrum_colorimeter
