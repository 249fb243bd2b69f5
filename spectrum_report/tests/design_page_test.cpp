#include "spectrum_report/design_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "spectrum_display/ucs.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_report {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string fmt_key(std::size_t ring, std::ptrdiff_t sector) {
  return "data-key=\"/panel/colour_volume/rings/rings/" + std::to_string(ring) + "/radius/" +
         std::to_string(sector);
}

DesignPage default_page() {
  spectrum_lumora::StudioInput input;
  input.panel = spectrum_lumora::PanelOptions{};
  auto report = spectrum_lumora::run(input);
  EXPECT_TRUE(report);
  return DesignPage{"design <1>.json", input, std::move(*report), std::nullopt};
}

TEST(DesignPage, IsOneSelfContainedPageWithEveryPart) {
  const DesignPage page = default_page();
  const std::string html = design_page_html(page);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"zh-CN\">")) << html.substr(0, 80);
  // Nothing fetched and nothing run: no script, no outside file.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(count(html, outside), 0u) << outside;
  }
  EXPECT_EQ(count(html, "<svg "), 3u);  // the spectrum, xy and u′v′
  for (const char* part : {"设计输入", "白光光谱", "色度图", "色域覆盖", "面板", "蓝光：两种口径",
                           "TUV 莱茵四项判定", "警告与说明"}) {
    EXPECT_EQ(count(html, std::string("<h2>") + part + "</h2>"), 1u) << part;
  }
  // The judgement's own texts, unchanged, and both blue-light figures.
  for (const auto& item : page.report.check.checks) {
    EXPECT_NE(html.find(item.summary), std::string::npos) << item.summary;
  }
  EXPECT_NE(html.find("护眼判定口径（要求1）"), std::string::npos);
  EXPECT_NE(html.find("屏幕口径（300 cd/m²）"), std::string::npos);
  // The file name is text, not markup.
  EXPECT_NE(html.find("design &lt;1&gt;.json"), std::string::npos);
  // Five references drawn in each diagram.
  EXPECT_EQ(count(html, "<title>BT.2020</title>"), 2u);
}

TEST(DesignPage, ShowsEachFigureWithItsKeyAndExactValue) {
  const DesignPage page = default_page();
  const std::string html = design_page_html(page);
  // White x of the default design, shown to four decimals with the report's value beside it.
  EXPECT_NE(html.find(R"(data-key="/white_xy/0" data-value=")"), std::string::npos);
  EXPECT_NE(html.find(R"(data-key="/panel/cf_efficiency")"), std::string::npos);
  EXPECT_NE(html.find(R"(data-format="fixed:1" data-scale="100">)"), std::string::npos);
  // One overlap and one area ratio per coverage row of the panel analysis.
  EXPECT_EQ(count(html, "overlap_percent\""), page.report.panel->coverage.size());
  EXPECT_EQ(count(html, "area_ratio_percent\""), page.report.panel->coverage.size());
}

TEST(DesignPage, DrawsTheToleranceCloudWhenGiven) {
  DesignPage page = default_page();
  EXPECT_EQ(count(design_page_html(page), "<h2>生产容差</h2>"), 0u);
  page.tolerance =
      ToleranceCloud{{{0.27, 0.26}, {0.271, 0.262}, {0.269, 0.259}}, 0.001, 0.002, 0.9, 0.5};
  const std::string html = design_page_html(page);
  EXPECT_EQ(count(html, "<h2>生产容差</h2>"), 1u);
  // In both diagrams and close up.
  EXPECT_EQ(count(html, R"(fill="#d62728" fill-opacity="0.45")"), 3u * 3u);
  EXPECT_EQ(count(html, "<svg "), 4u);
}

DesignPage page_of(spectrum_lumora::StudioInput input) {
  auto report = spectrum_lumora::run(input);
  EXPECT_TRUE(report);
  return DesignPage{"", input, std::move(*report), std::nullopt};
}

// The points of the green polygon whose title starts with `title`, in the SVG's pixels.
std::vector<std::array<double, 2>> polygon_points(const std::string& svg,
                                                  const std::string& title) {
  const std::regex polygon(
      R"re(<polygon fill="none" stroke="#2ca02c"[^>]* points="([^"]*)"><title>)re" + title);
  std::smatch match;
  if (!std::regex_search(svg, match, polygon)) return {};
  std::vector<std::array<double, 2>> out;
  const std::string text = match[1];
  const std::regex pair(R"(([-0-9.]+),([-0-9.]+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator();
       ++it) {
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  return out;
}

// A target in u′v′ is drawn as the circle it is: in the u′v′ diagram a circle of the tolerance's
// radius, in the xy diagram and the tolerance close-up its image, each point Δu′v′ = radius from
// the target when read back from the pixels (the diagrams' scale is 375 px per unit, the
// coordinates are written to 0.1 px: 1.4e-4 of u′v′ at most). The xy square is not drawn.
TEST(DesignPage, AUvTargetIsACircleInUvAndItsImageInXy) {
  spectrum_lumora::StudioInput input;
  input.panel = spectrum_lumora::PanelOptions{};
  input.target = {0.28, 0.27, 0.02, spectrum_lumora::TargetWhite::backlight,
                  spectrum_lumora::TargetSpace::uv};
  DesignPage page = page_of(input);
  page.tolerance = ToleranceCloud{{{0.28, 0.27}, {0.281, 0.272}}, 0.001, 0.002, 1, 1};
  const std::string html = design_page_html(page);
  const spectrum_display::Uv centre = *spectrum_display::uv_from_xy({0.28, 0.27});
  const auto distance = [&](double x, double y) {
    const auto uv = spectrum_display::uv_from_xy({x, y});
    return std::hypot(uv->u - centre.u, uv->v - centre.v);
  };
  // The u′v′ diagram: pixels (44 + 375 u′, 235 − 375 v′).
  const auto in_uv = polygon_points(html, "目标 Δu′v′ ≤ 0.02（u′v′ 中的圆）");
  ASSERT_EQ(in_uv.size(), 96u);
  for (const auto& [px, py] : in_uv) {
    EXPECT_NEAR(std::hypot((px - 44) / 375 - centre.u, (235 - py) / 375 - centre.v), 0.02, 2e-4);
  }
  // The xy diagram: pixels (44 + 375 x, 347.5 − 375 y).
  const auto in_xy = polygon_points(html, "目标 Δu′v′ ≤ 0.02（u′v′ 中的圆，此处为其在 xy 中的像）");
  ASSERT_EQ(in_xy.size(), 96u);
  for (const auto& [px, py] : in_xy) {
    EXPECT_NEAR(distance((px - 44) / 375, (347.5 - py) / 375), 0.02, 3e-4);
  }
  EXPECT_EQ(count(html, "<title>目标 ± 容差</title>"), 0u);
  EXPECT_EQ(count(html, "（u′v′ 中的圆，此处为其在 xy 中的像）"), 2u) << "xy diagram and close-up";
  EXPECT_NE(html.find("u′v′ 圆 Δu′v′ ≤ 0.02"), std::string::npos) << "the inputs say the space";
  EXPECT_NE(html.find("的 u′v′ 圆在 xy 中的像（绿线）"), std::string::npos);

  // The same target in xy is the square, and no circle.
  input.target.space = spectrum_lumora::TargetSpace::xy;
  DesignPage square = page_of(input);
  square.tolerance = page.tolerance;
  const std::string xy_html = design_page_html(square);
  EXPECT_EQ(count(xy_html, "<title>目标 ± 容差</title>"), 2u);
  EXPECT_EQ(count(xy_html, "u′v′ 中的圆"), 0u);
}

// The datasheet figures the request asked for are a table of numbers, each with its key; a page
// without them has no such section.
TEST(DesignPage, ShowsTheDatasheetFiguresOnlyWhenTheReportHasThem) {
  EXPECT_EQ(count(design_page_html(default_page()), "<h2>规格书指标</h2>"), 0u);
  spectrum_lumora::StudioInput input;
  spectrum_lumora::PanelOptions panel;
  panel.alpha_opic = true;
  panel.blue_ratios = true;
  panel.white_reference = spectrum_display::ReferenceWhite::d65;
  panel.colour_volume = true;
  input.panel = panel;
  const DesignPage page = page_of(input);
  const std::string html = design_page_html(page);
  EXPECT_EQ(count(html, "<h2>规格书指标</h2>"), 1u);
  const auto& analysis = *page.report.panel;
  for (const char* key :
       {"/panel/backlight/alpha_opic/melanopic_der", "/panel/white/alpha_opic/melanopic_edl_cd_m2",
        "/panel/white/alpha_opic/radiance_w_m2_sr/s_cone",
        "/panel/backlight/blue_ratios/blue_light_ratio_percent",
        "/panel/white/blue_ratios/harmful_blue_share_percent",
        "/panel/white_tolerance/white/from_reference/jncd",
        "/panel/white_tolerance/backlight/from_target/delta_uv", "/panel/colour_volume/volume",
        "/panel/colour_volume/coverage/2/coverage_percent"}) {
    EXPECT_EQ(count(html, std::string("data-key=\"") + key + "\""), 1u) << key;
  }
  // One row per gamut ring, its min–max radius pointing at the sectors that hold them.
  const auto& volume = **analysis.colour_volume;
  EXPECT_EQ(count(html, "/panel/colour_volume/rings/rings/"), 4 * volume.rings.size());
  const auto& ring = volume.rings[5];
  const auto low = std::ranges::min_element(ring.radius) - ring.radius.begin();
  const auto high = std::ranges::max_element(ring.radius) - ring.radius.begin();
  EXPECT_NE(html.find(fmt_key(5, low) + "\" data-value=\""), std::string::npos);
  EXPECT_NE(html.find(fmt_key(5, high) + "\" data-value=\""), std::string::npos);
  EXPECT_EQ(count(html, "Δu′v′ 距参考白点 D65"), 1u);

  // Only the white tolerance asked for: its rows, no α-opic or volume.
  spectrum_lumora::PanelOptions only_white;
  only_white.white_reference = spectrum_display::ReferenceWhite::dci;
  input.panel = only_white;
  const std::string white_html = design_page_html(page_of(input));
  EXPECT_EQ(count(white_html, "<h2>规格书指标</h2>"), 1u);
  EXPECT_EQ(count(white_html, "Δu′v′ 距参考白点 DCI"), 1u);
  EXPECT_EQ(count(white_html, "alpha_opic"), 0u);
  EXPECT_EQ(count(white_html, "colour_volume"), 0u);
}

}  // namespace
}  // namespace spectrum_report
