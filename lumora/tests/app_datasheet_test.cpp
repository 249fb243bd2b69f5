// The panel's datasheet figures in the window: the gamut rings drawn in the a*b* plane (their
// geometry from first principles), their SVG picture, the target circle in u′v′, the figures'
// rows, the switches of the side panel and their place in design files.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <pugixml.hpp>
#include <sstream>

#include "app/chromaticity_plot.hpp"
#include "app/design_file.hpp"
#include "app/export.hpp"
#include "app/gamut_rings_plot.hpp"
#include "app/params_panel.hpp"
#include "app/plot_svg.hpp"
#include "app/results_panel.hpp"
#include "app_fixture.hpp"
#include "spectrum_display/colour_volume.hpp"
#include "spectrum_display/ucs.hpp"

namespace lumora::app {
namespace {

using namespace std::chrono_literals;
using spectrum_display::GamutRing;

// The area a closed outline encloses (shoelace formula), positive counter-clockwise.
double enclosed_area(const std::vector<plot::Point>& points) {
  double twice = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    twice += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
  }
  return twice / 2;
}

// A gamut that is a cylinder around the L* axis of chroma `chroma`: every ray leaves at it.
spectrum_display::CielabGamut cylinder(double chroma) {
  spectrum_display::CielabGamut gamut;
  gamut.outer.assign(spectrum_display::gamut_l_bands * spectrum_display::gamut_hue_sectors, chroma);
  gamut.start = {0};
  return gamut;
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The report of the default design with every datasheet figure, as the window would ask for it.
spectrum_lumora::StudioReport datasheet_report() {
  spectrum_lumora::StudioInput input = window_design({});
  input.panel->luminance_cd_m2 = 300;
  input.panel->alpha_opic = true;
  input.panel->blue_ratios = true;
  input.panel->white_reference = spectrum_display::ReferenceWhite::d65;
  input.panel->colour_volume = true;
  auto report = spectrum_lumora::run(input);
  EXPECT_TRUE(report.has_value());
  return *report;
}

// Each sector an arc at its radius: the outline encloses Σ r²Δh/2, which the rings define to be
// the volume up to their L*. The sRGB solid's outer ring therefore encloses the ICDM reference
// figure for sRGB, 830 732 (IDMS; the method agrees within 0.1 %).
TEST(GamutRings, EachOutlineEnclosesItsRingsVolume) {
  const auto rings = spectrum_display::gamut_rings(
      spectrum_display::reference_cielab_gamut(spectrum_display::ReferenceId::srgb));
  for (const GamutRing& ring : rings) {
    const auto outline = ring_outline(ring);
    ASSERT_EQ(outline.size(), spectrum_display::ring_sectors * (ring_arc_steps + 1) + 1);
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
    double sectors = 0;
    for (const double r : ring.radius) {
      sectors += r * r * spectrum_display::ring_sector_deg * std::numbers::pi / 180.0 / 2.0;
    }
    EXPECT_NEAR(sectors, ring.volume, 1e-9 * ring.volume) << "L* " << ring.l_star;
    // 1° chords lose θ²/6 ≈ 5e-5 of each arc's area.
    EXPECT_NEAR(enclosed_area(outline), ring.volume, 1e-4 * ring.volume) << "L* " << ring.l_star;
  }
  EXPECT_NEAR(enclosed_area(ring_outline(rings.back())), 830732.0, 0.001 * 830732.0);
}

// A cylinder of chroma C holds π C² L up to L, so its ring at L is the circle of radius C √L.
TEST(GamutRings, ACylindricalGamutGivesCircles) {
  constexpr double chroma = 40.0;
  const auto rings = spectrum_display::gamut_rings(cylinder(chroma));
  for (const GamutRing& ring : rings) {
    const double radius = chroma * std::sqrt(ring.l_star);
    EXPECT_NEAR(ring.volume, std::numbers::pi * chroma * chroma * ring.l_star, 1e-6 * ring.volume);
    for (const plot::Point& p : ring_outline(ring)) {
      EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-9 * radius) << "L* " << ring.l_star;
    }
  }
  // The circle at L* 100 of chroma 40 crosses the a* axis at ±400.
  const auto outer = ring_outline(rings.back());
  EXPECT_NEAR(outer.front().x, 400.0, 1e-9);
  EXPECT_NEAR(outer.front().y, 0.0, 1e-9);
}

// One sector wider than the rest: its arc stays at its own radius over exactly its 10° of hue,
// and the outline steps radially to the neighbours at the sector's edges.
TEST(GamutRings, ASectorIsDrawnOverItsOwnHues) {
  GamutRing ring;
  ring.l_star = 50;
  ring.radius.fill(100.0);
  ring.radius[9] = 300.0;  // 90° to 100°
  for (const plot::Point& p : ring_outline(ring)) {
    const double r = std::hypot(p.x, p.y);
    double hue = std::atan2(p.y, p.x) * 180.0 / std::numbers::pi;
    if (hue < 0) hue += 360.0;
    if (hue > 90.0 + 1e-9 && hue < 100.0 - 1e-9) {
      EXPECT_NEAR(r, 300.0, 1e-9) << "hue " << hue;
    } else if (hue < 90.0 - 1e-9 || hue > 100.0 + 1e-9) {
      EXPECT_NEAR(r, 100.0, 1e-9) << "hue " << hue;
    }
  }
}

TEST(GamutRings, BandsRunFromDarkToLightAndTheOuterOneShowsOnWhite) {
  const auto level = [](double l_star) {
    return static_cast<int>(ring_band_colour(l_star) & 0xFF);  // grey: red equals the others
  };
  for (int l = 20; l <= 100; l += 10) EXPECT_GT(level(l), level(l - 10)) << "L* " << l;
  EXPECT_LT(level(10), 80);
  EXPECT_LT(level(100), 240);
}

TEST(GamutRings, PlotHasTenNamedBandsOuterFirstTheAxesAndTheOutlines) {
  const auto report = datasheet_report();
  const auto* volume = report_colour_volume(report);
  ASSERT_NE(volume, nullptr);
  const plot::Plot p = gamut_rings_plot_items(*volume);
  EXPECT_TRUE(p.equal_scale);
  EXPECT_EQ(p.x_label, "a*");
  EXPECT_EQ(p.y_label, "b*");
  std::vector<std::string> names;
  std::size_t outlines = 0;
  for (const plot::Item& item : p.items) {
    if (item.kind == plot::Item::Kind::fan) names.push_back(item.name);
    if (item.kind == plot::Item::Kind::line && item.points.size() > 2) ++outlines;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"L* 100", "L* 90", "L* 80", "L* 70", "L* 60", "L* 50",
                                             "L* 40", "L* 30", "L* 20", "L* 10"}));
  EXPECT_EQ(outlines, spectrum_display::ring_count);
  // The automatic view holds the outer ring (README: radii up to 904 for the default design).
  const plot::Bounds view = plot::auto_view(p);
  double largest = 0;
  for (const double r : volume->rings.back().radius) largest = std::max(largest, r);
  EXPECT_GE(view.x_max, largest * std::cos(std::numbers::pi / 18) - 1e-9);
  EXPECT_NEAR(largest, 904, 1.0);
}

// The exported picture is a well-formed standalone SVG with the ten rings: each outline a
// polyline with every point of its ring, each band a filled polygon, each named in the legend.
TEST(GamutRingsSvg, IsWellFormedWithTheTenRingsAndTheirLegend) {
  const auto report = datasheet_report();
  const auto text = gamut_rings_svg(report);
  ASSERT_TRUE(text.has_value());
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_string(text->c_str());
  ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  const pugi::xml_node svg = doc.child("svg");
  ASSERT_TRUE(svg);
  EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
  EXPECT_STREQ(svg.attribute("width").value(), "720");
  EXPECT_STREQ(svg.attribute("viewBox").value(), "0 0 720 600");
  const std::size_t ring_points = spectrum_display::ring_sectors * (ring_arc_steps + 1) + 1;
  std::size_t rings = 0;
  std::size_t bands = 0;
  std::vector<std::string> texts;
  for (const pugi::xpath_node& node : doc.select_nodes("//*")) {
    const pugi::xml_node element = node.node();
    const std::string name = element.name();
    if (name == "text") texts.emplace_back(element.child_value());
    if (name != "polyline" && name != "polygon") continue;
    std::istringstream points(element.attribute("points").value());
    std::size_t count = 0;
    for (std::string pair; points >> pair;) ++count;
    if (name == "polyline" && count == ring_points) ++rings;
    if (name == "polygon" && count == ring_points - 1) ++bands;
  }
  EXPECT_EQ(rings, 10u);
  EXPECT_EQ(bands, 10u);
  for (int l = 10; l <= 100; l += 10) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L* " + std::to_string(l)), texts.end()) << l;
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "a*"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "b*"), texts.end());
}

TEST(GamutRingsSvg, NamesAreEscapedAndEveryPointLandsInsideThePicture) {
  plot::Plot p;
  p.fixed = {0, 1, 0, 1};
  p.x_label = "x <&> \"y\"";
  p.y_label = "a &lt; b";  // reads like an entity: must come back as typed
  p.line("a & b", {{0, 0}, {1, 1}, {NAN, NAN}, {0.5, 0.2}, {0.2, 0.5}}, IM_COL32(10, 20, 30, 128),
         1.0f);
  p.marker("m", {0.5, 0.5}, 4.0f, IM_COL32(200, 0, 0, 255), plot::Shape::diamond, "<B1>");
  const std::string text = plot::svg(p, 300, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str()));
  const auto labels = doc.select_nodes("//text");
  std::vector<std::string> texts;
  for (const auto& node : labels) texts.emplace_back(node.node().child_value());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "x <&> \"y\""), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "a & b"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "a &lt; b"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "<B1>"), texts.end());
  // The line is cut at the missing point: two runs. Its colour keeps its transparency.
  const auto lines = doc.select_nodes("//polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines.first().node().attribute("stroke").value(), "#0a141e");
  EXPECT_STREQ(lines.first().node().attribute("stroke-opacity").value(), "0.502");
  for (const auto& node : lines) {
    std::istringstream points(node.node().attribute("points").value());
    for (std::string pair; points >> pair;) {
      const double x = std::stod(pair.substr(0, pair.find(',')));
      const double y = std::stod(pair.substr(pair.find(',') + 1));
      EXPECT_GE(x, 0);
      EXPECT_LE(x, 300);
      EXPECT_GE(y, 0);
      EXPECT_LE(y, 200);
    }
  }
}

class RingsExport : public ::testing::Test {
 protected:
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumora_rings_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(RingsExport, WritesTheSvgOrSaysWhyNot) {
  LumoraApp app;
  const std::string path = (folder / "rings.svg").string();
  export_gamut_rings_svg_to(app, path);
  EXPECT_EQ(app.status_message, "当前无有效结果可导出。");

  app.report = testing::sample_report();  // no colour volume asked for
  export_gamut_rings_svg_to(app, path);
  EXPECT_TRUE(app.status_message->starts_with("当前结果没有色彩体积"));
  EXPECT_FALSE(std::filesystem::exists(path));

  app.report = datasheet_report();
  export_gamut_rings_svg_to(app, path);
  EXPECT_EQ(app.status_message, "已导出色域环：" + path);
  EXPECT_EQ(read(path), *gamut_rings_svg(*app.report));

  const std::string nowhere = (folder / "missing" / "rings.svg").string();
  export_gamut_rings_svg_to(app, nowhere);
  EXPECT_TRUE(app.status_message->starts_with("导出失败："));
}

// A u′v′ target is the circle of radius `tolerance` around the target's u′v′; an xy target the
// square of ±tolerance.
TEST(TargetRegion, AUvTargetIsACircleInUvAndTheXyTargetASquare) {
  spectrum_lumora::TargetWhitePoint target{0.3127, 0.329, 0.004};
  const auto square = target_outline_xy(target);
  ASSERT_EQ(square.size(), 4u);
  EXPECT_NEAR(square[0].x, 0.3087, 1e-12);
  EXPECT_NEAR(square[2].y, 0.333, 1e-12);

  target.space = spectrum_lumora::TargetSpace::uv;
  const auto circle = target_outline_xy(target);
  ASSERT_EQ(circle.size(), static_cast<std::size_t>(target_circle_points));
  // D65 (0.3127, 0.3290) is at u′ 0.1978, v′ 0.4683 (CIE 15:2004, table T.3 and 8.1).
  const auto centre = spectrum_display::uv_from_xy({target.x, target.y});
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->u, 0.1978, 5e-5);
  EXPECT_NEAR(centre->v, 0.4683, 5e-5);
  for (const auto& xy : circle) {
    const auto uv = spectrum_display::uv_from_xy(xy);
    ASSERT_TRUE(uv.has_value());
    EXPECT_NEAR(std::hypot(uv->u - centre->u, uv->v - centre->v), 0.004, 1e-12);
  }
  // In the u′v′ diagram the target region is that circle.
  auto report = testing::sample_report();
  report.target = target;
  ChromaticityOptions options;
  options.space = spectrum_display::ChromaticitySpace::uv;
  const plot::Plot p = chromaticity_plot_items(report, options);
  const plot::Item* region = nullptr;
  for (const auto& item : p.items) {
    if (item.name == "目标区域") region = &item;
  }
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->points.size(), static_cast<std::size_t>(target_circle_points) + 1);
  for (const plot::Point& q : region->points) {
    EXPECT_NEAR(std::hypot(q.x - centre->u, q.y - centre->v), 0.004, 1e-12);
  }
}

// The target row names the panel's white when that is what was aimed at, and the circle's radius
// when the target is a u′v′ circle.
TEST(ResultsText, TheTargetRowSaysWhichWhiteAndWhichRegion) {
  struct Case {
    spectrum_lumora::TargetWhite of;
    spectrum_lumora::TargetSpace space;
    const char* label;
  };
  using spectrum_lumora::TargetSpace;
  using spectrum_lumora::TargetWhite;
  const Case cases[] = {
      {TargetWhite::backlight, TargetSpace::xy, "目标 (0.313, 0.329) ±0.002"},
      {TargetWhite::panel, TargetSpace::xy, "面板白目标 (0.313, 0.329) ±0.002"},
      {TargetWhite::backlight, TargetSpace::uv, "目标 (0.313, 0.329) Δu′v′ ≤ 0.002"},
      {TargetWhite::panel, TargetSpace::uv, "面板白目标 (0.313, 0.329) Δu′v′ ≤ 0.002"},
  };
  for (const Case& c : cases) {
    auto report = testing::sample_report();
    report.target = {0.3127, 0.329, 0.002, c.of, c.space};
    const ResultsText text = results_text(report);
    const auto row = std::find_if(text.key_rows.begin(), text.key_rows.end(), [](const auto& r) {
      return r.value.text.find("命中") != std::string::npos;
    });
    ASSERT_NE(row, text.key_rows.end());
    EXPECT_EQ(row->label, c.label);
  }
}

// The default design's figures as README gives them for `examples/datasheet.request.json` and
// `examples/colour_volume.request.json`, at the digits shown there.
TEST(DatasheetText, TheDefaultDesignsFiguresForBothWhites) {
  EXPECT_FALSE(datasheet_text(testing::sample_report()).has_value());
  const auto text = datasheet_text(datasheet_report());
  ASSERT_TRUE(text.has_value());
  auto row = [&](const std::string& label) -> DatasheetRow {
    for (const auto& r : text->rows) {
      if (r.label == label) return r;
    }
    ADD_FAILURE() << "no row " << label;
    return {};
  };
  EXPECT_EQ(row("褪黑素 DER（D65 为 1）"),
            (DatasheetRow{"褪黑素 DER（D65 为 1）", "1.259", "1.148"}));
  EXPECT_EQ(row("褪黑素 EDL"), (DatasheetRow{"褪黑素 EDL", "377.7 cd/m²", "344.5 cd/m²"}));
  EXPECT_EQ(row("Blue Light Ratio（TÜV 南德）").backlight, "42.0 %（高于 25 %，无等级）");
  EXPECT_EQ(row("Blue Light Ratio（TÜV 南德）").white, "35.1 %（高于 25 %，无等级）");
  EXPECT_EQ(row("415–455 nm 占 400–500 nm"),
            (DatasheetRow{"415–455 nm 占 400–500 nm", "44.0 %", "32.7 %"}));
  EXPECT_EQ(row("Δu′v′ 距 D65"),
            (DatasheetRow{"Δu′v′ 距 D65", "0.0492（12.3 JNCD）", "0.0252（6.3 JNCD）"}));
  ASSERT_EQ(text->volume_rows.size(), 2u);
  EXPECT_EQ(text->volume_rows[0].value.text, "1 207 387");
  EXPECT_EQ(text->volume_rows[1].label, "体积覆盖 sRGB / DCI-P3 / BT.2020");
  EXPECT_EQ(text->volume_rows[1].value.text, "93.9 % / 79.1 % / 65.1 %");
}

TEST(DatasheetText, AGradedRatioAFigureOfOneWhiteAndNumbersInGroups) {
  auto report = testing::sample_report();
  spectrum_display::BlueRatios graded;
  graded.blue_light_ratio_percent = 14.2;
  graded.blue_light_ratio_grade_percent = 15;
  report.panel->white.blue_ratios = graded;  // the backlight's not given
  const auto text = datasheet_text(report);
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->rows.size(), 2u);
  EXPECT_EQ(text->rows[0].backlight, "—");
  EXPECT_EQ(text->rows[0].white, "14.2 %（15 % 级）");
  EXPECT_EQ(text->rows[1].white, "—");  // no light in 400–500 nm
  const std::pair<double, const char*> numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1 000"}, {830732.4, "830 732"}, {1853763, "1 853 763"}};
  for (const auto& [value, expected] : numbers) EXPECT_EQ(grouped_integer(value), expected);
}

// The switches of the datasheet figures change the request and start a computation; the
// reference white is remembered while the tolerance is off.
class DatasheetSwitches : public ::testing::Test {
 protected:
  const Clock::time_point t0 = Clock::time_point{} + 100s;
  testing::HeadlessUi ui;
  LumoraApp app;
  void SetUp() override {
    app.report = datasheet_report();
    ui.frame(app, t0);
  }
  // Both panels scrolled to their ends, where the sections just unfolded are.
  void scroll_to_end(Clock::time_point t) {
    ImGui::SetScrollY(ImGui::FindWindowByName("params"), 1e6f);
    ImGui::SetScrollY(ImGui::FindWindowByName("central"), 1e6f);
    ui.frame(app, t);
    ui.frame(app, t);
  }
};

TEST_F(DatasheetSwitches, EachSwitchAsksForItsFigures) {
  scroll_to_end(t0);
  ui.click(app, "面板规格数据", t0);
  scroll_to_end(t0);
  struct Case {
    const char* text;
    bool spectrum_lumora::PanelOptions::*flag;
  };
  const Case cases[] = {
      {"色彩体积与色域环（CIELAB）", &spectrum_lumora::PanelOptions::colour_volume},
      {"α-opic（CIE S 026，褪黑素 DER/EDL）", &spectrum_lumora::PanelOptions::alpha_opic},
      {"蓝光比例（Blue Light Ratio）", &spectrum_lumora::PanelOptions::blue_ratios}};
  Clock::time_point t = t0;
  for (const Case& c : cases) {
    t += 1s;
    app.pending_since.reset();
    ui.click(app, c.text, t);
    EXPECT_TRUE(app.design.panel.value().*c.flag) << c.text;
    EXPECT_EQ(app.pending_since, t) << c.text;
  }
  app.pending_since.reset();
  ui.click(app, "白点容差（Δu′v′、JNCD）", t);
  EXPECT_EQ(app.design.panel->white_reference, spectrum_display::ReferenceWhite::d65);
  EXPECT_EQ(app.pending_since, t);
  EXPECT_TRUE(set_white_reference(app, spectrum_display::ReferenceWhite::k9300));
  EXPECT_FALSE(set_white_reference(app, spectrum_display::ReferenceWhite::k9300));
  ui.click(app, "白点容差（Δu′v′、JNCD）", t);
  EXPECT_FALSE(app.design.panel->white_reference.has_value());
  ui.click(app, "白点容差（Δu′v′、JNCD）", t);
  EXPECT_EQ(app.design.panel->white_reference, spectrum_display::ReferenceWhite::k9300);
}

TEST_F(DatasheetSwitches, TheCircleTargetAndTheRingsDiagram) {
  scroll_to_end(t0);
  ui.click(app, "器件与观察者", t0);
  scroll_to_end(t0);
  ui.click(app, "u′v′ 圆（半径 Δu′v′）", t0);
  EXPECT_EQ(app.design.target.space, spectrum_lumora::TargetSpace::uv);
  EXPECT_EQ(app.pending_since, t0);
  ui.frame(app, t0);
  EXPECT_TRUE(ui.shown("目标半径 Δu′v′"));
  EXPECT_FALSE(ui.shown("目标容差"));

  ImGui::SetScrollY(ImGui::FindWindowByName("central"), 0.0f);  // back to the diagrams
  ui.frame(app, t0);
  ui.click(app, "色域环 a*b*", t0);
  EXPECT_EQ(app.diagram, Diagram::gamut_rings);
  ui.frame(app, t0);
  EXPECT_TRUE(ui.shown("保存为 SVG"));
  EXPECT_GT(app.gamut_rings_view.frame_max.x - app.gamut_rings_view.frame_min.x, 100.0f);
  ui.click(app, "CIE 1976 u′v′", t0);
  EXPECT_EQ(app.diagram, Diagram::chromaticity);
  EXPECT_EQ(app.chromaticity.space, spectrum_display::ChromaticitySpace::uv);

  // Without a colour volume the rings view offers to switch it on.
  app.report = testing::sample_report();
  app.design.panel->colour_volume = false;
  ui.click(app, "色域环 a*b*", t0);
  ui.click(app, "开启色彩体积", t0 + 1s);
  EXPECT_TRUE(app.design.panel->colour_volume);
  EXPECT_TRUE(app.pending_since.has_value());
}

// The choices are request keys: saved with the design and read back; a file written before has
// none of them and opens with all of them off.
TEST(DatasheetDesign, TheChoicesSurviveASaveAndAnOpen) {
  const auto folder = std::filesystem::temp_directory_path() / "lumora_datasheet_design";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  LumoraApp saved;
  saved.design.panel->alpha_opic = true;
  saved.design.panel->blue_ratios = true;
  saved.design.panel->colour_volume = true;
  saved.design.panel->white_reference = spectrum_display::ReferenceWhite::dci;
  saved.design.target.space = spectrum_lumora::TargetSpace::uv;
  saved.design.target.of = spectrum_lumora::TargetWhite::panel;
  const std::string path = (folder / "design.json").string();
  save_design_to(saved, path);
  const std::string text = read(path);
  for (const char* key : {"\"alpha_opic\"", "\"blue_ratios\"", "\"colour_volume\"",
                          "\"white_reference\": \"DCI\"", "\"space\": \"uv\""}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  LumoraApp opened;
  ASSERT_TRUE(open_design_from(opened, path, Clock::time_point{}));
  EXPECT_TRUE(opened.design.panel->alpha_opic);
  EXPECT_TRUE(opened.design.panel->blue_ratios);
  EXPECT_TRUE(opened.design.panel->colour_volume);
  EXPECT_EQ(opened.design.panel->white_reference, spectrum_display::ReferenceWhite::dci);
  EXPECT_EQ(opened.design.target.space, spectrum_lumora::TargetSpace::uv);
  EXPECT_EQ(opened.design.target.of, spectrum_lumora::TargetWhite::panel);

  std::ofstream(folder / "old.json") << R"({"current_ma": 20, "panel": {"luminance_cd_m2": 300}})";
  LumoraApp old;
  old.design.panel->colour_volume = true;
  ASSERT_TRUE(open_design_from(old, (folder / "old.json").string(), Clock::time_point{}));
  EXPECT_FALSE(old.design.panel->alpha_opic);
  EXPECT_FALSE(old.design.panel->blue_ratios);
  EXPECT_FALSE(old.design.panel->colour_volume);
  EXPECT_FALSE(old.design.panel->white_reference.has_value());
  EXPECT_EQ(old.design.target.space, spectrum_lumora::TargetSpace::xy);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::app
