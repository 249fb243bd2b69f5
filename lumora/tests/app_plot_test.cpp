// The plotting layer (scales, zoom, ticks), the items of both plots, and the plots' response to
// the wheel, a double click and the pointer in the real window layout.

#include <gtest/gtest.h>

#include <cmath>

#include "app/chromaticity_plot.hpp"
#include "app/spectrum_plot.hpp"
#include "app_fixture.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

using spectrum_display::ChromaticitySpace;
using testing::sample_report;

std::vector<std::string> legend(const plot::Plot& p) {
  std::vector<std::string> names;
  for (const auto& item : p.items) {
    if (!item.name.empty()) names.push_back(item.name);
  }
  return names;
}

const plot::Item* find(const plot::Plot& p, const std::string& name) {
  for (const auto& item : p.items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

// The plot layer measures text, so it needs a Dear ImGui context with a font.
class PlotLayer : public ::testing::Test {
 protected:
  testing::HeadlessUi ui;
  void SetUp() override { ImGui::NewFrame(); }
  void TearDown() override { ImGui::EndFrame(); }
};

TEST_F(PlotLayer, ChromaticityDiagramsHaveEqualScalesAtEverySize) {
  const auto report = sample_report();
  const std::vector<ImVec2> sizes{{480, 400}, {300, 600}, {900, 250}, {361, 359}};
  for (const auto space : {ChromaticitySpace::xy, ChromaticitySpace::uv}) {
    ChromaticityOptions options;
    options.space = space;
    const plot::Plot p = chromaticity_plot_items(report, options);
    for (const ImVec2 size : sizes) {
      const plot::Mapping map = plot::layout(p, plot::View{}, ImVec2(10, 20), size);
      EXPECT_NEAR(map.scale_x(), map.scale_y(), 1e-9 * map.scale_x())
          << "size " << size.x << " × " << size.y;
      // The widened view still holds the whole fixed rectangle.
      EXPECT_LE(map.view.x_min, p.fixed.x_min);
      EXPECT_GE(map.view.x_max, p.fixed.x_max);
      EXPECT_LE(map.view.y_min, p.fixed.y_min);
      EXPECT_GE(map.view.y_max, p.fixed.y_max);
    }
  }
  // The spectrum keeps independent scales: 400 nm against about one unit of intensity.
  const plot::Mapping spectrum =
      plot::layout(spectrum_plot_items(report, false), plot::View{}, ImVec2(0, 0), {480, 300});
  EXPECT_LT(spectrum.scale_x(), spectrum.scale_y() / 10.0);
}

// A labelled marker with a neighbour at each side (in pixels) in turn, as B2 lies beside B1: no
// label covers a marker or another label, and a label with room keeps its place above right.
TEST_F(PlotLayer, MarkerLabelsKeepClearOfEveryMarker) {
  const plot::Mapping map{{0, 100, 0, 100}, ImVec2(0, 0), ImVec2(400, 400)};  // 4 px per unit
  const std::vector<plot::Point> neighbours{{3, 3}, {-3, 3}, {3, -2}, {4, 0}, {0, 4}, {-3, -3}};
  for (const plot::Point offset : neighbours) {
    plot::Plot p;
    p.marker("", {50, 50}, 4.5f, IM_COL32(0, 0, 255, 255), plot::Shape::circle, "B1");
    p.marker("", {50 + offset.x, 50 + offset.y}, 4.5f, IM_COL32(120, 60, 190, 255),
             plot::Shape::circle, "B2");
    p.marker("", {50 - offset.y, 50 + offset.x}, 4.0f, IM_COL32(0, 0, 255, 255),
             plot::Shape::square);
    const auto placed = plot::place_annotations(p, map);
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& text : placed) {
      for (const auto& item : p.items) {
        const ImVec2 c = map(item.points.front());
        const float r = item.radius * 1.3f;
        const bool covers = text.min.x < c.x + r && c.x - r < text.max.x && text.min.y < c.y + r &&
                            c.y - r < text.max.y;
        EXPECT_FALSE(covers) << p.items[text.item].annotation << " covers a marker; neighbour at "
                             << offset.x << ", " << offset.y;
      }
    }
    EXPECT_FALSE(placed[0].min.x < placed[1].max.x && placed[1].min.x < placed[0].max.x &&
                 placed[0].min.y < placed[1].max.y && placed[1].min.y < placed[0].max.y);
  }
  plot::Plot alone;
  alone.marker("", {50, 50}, 4.5f, IM_COL32(0, 0, 255, 255), plot::Shape::circle, "B1");
  const auto placed = plot::place_annotations(alone, map);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_GT(placed[0].min.x, 200.0f);
  EXPECT_LT(placed[0].max.y, 200.0f);
}

TEST(PlotMath, ZoomKeepsItsCentreAndTheInverseUndoesTheMapping) {
  const plot::Bounds view{0.0, 0.8, 0.0, 0.9};
  const plot::Bounds in = plot::zoom(view, {0.2, 0.3}, 0.5);
  EXPECT_DOUBLE_EQ(in.x_min, 0.1);
  EXPECT_DOUBLE_EQ(in.x_max, 0.5);
  EXPECT_DOUBLE_EQ(in.y_min, 0.15);
  EXPECT_DOUBLE_EQ(in.y_max, 0.6);

  const plot::Mapping map = plot::fit(view, ImVec2(100, 50), ImVec2(500, 350), true);
  for (const plot::Point p : {plot::Point{0.1, 0.2}, plot::Point{0.7, 0.85}}) {
    const plot::Point back = map.inverse(map(p));
    EXPECT_NEAR(back.x, p.x, 1e-6);
    EXPECT_NEAR(back.y, p.y, 1e-6);
  }
  // y grows upwards on the screen.
  EXPECT_LT(map(plot::Point{0.4, 0.8}).y, map(plot::Point{0.4, 0.1}).y);
}

TEST(PlotMath, TickStepsOfOneTwoOrFiveCoverTheRange) {
  const plot::Ticks x = plot::nice_ticks(380, 780, 8);
  EXPECT_EQ(x.values, (std::vector<double>{400, 450, 500, 550, 600, 650, 700, 750}));
  EXPECT_EQ(x.decimals, 0);
  const plot::Ticks y = plot::nice_ticks(-0.05, 1.05, 6);
  ASSERT_EQ(y.values.size(), 6u);
  EXPECT_EQ(y.values.front(), 0.0);
  EXPECT_DOUBLE_EQ(y.values.back(), 1.0);
  EXPECT_EQ(y.decimals, 1);
}

TEST(SpectrumPlot, OverlayAddsTheThreeChannelsAndTheReadOutFollowsThem) {
  const auto report = sample_report();
  EXPECT_EQ(legend(spectrum_plot_items(report, false)), std::vector<std::string>{"白光"});
  const plot::Plot overlaid = spectrum_plot_items(report, true);
  EXPECT_EQ(legend(overlaid), (std::vector<std::string>{"白光", "B 通道", "G 通道", "R 通道"}));
  plot::Bounds view = plot::auto_view(overlaid);
  EXPECT_EQ(view.x_min, 380.0);
  EXPECT_EQ(view.x_max, 780.0);
  EXPECT_EQ(view.y_max, 1.05);
  auto tall = report;
  tall.white_spectrum[100] = 1.4;
  tall.white_spectrum[101] = std::nan("");
  EXPECT_EQ(plot::auto_view(spectrum_plot_items(tall, false)).y_max, 1.4);

  // The white of the fixture is a Gaussian at 550 nm: 1 there. Wavelengths round to the grid
  // and are held to it.
  EXPECT_EQ(spectrum_readout(report, false, 549.6), "λ = 550 nm\n白光 1.000");
  EXPECT_TRUE(spectrum_readout(report, false, 20.0).starts_with("λ = 380 nm\n"));
  EXPECT_EQ(spectrum_readout(report, true, 460.0),
            "λ = 460 nm\n白光 " + spectrum_text::fixed(report.white_spectrum[80], 3) +
                "\nB 1.000  G 0.000  R 0.000");
}

TEST(ChromaticityPlot, SpectralLocusLandsOnTheMonochromaticChromaticities) {
  const std::vector<plot::Point> locus = spectral_locus();
  ASSERT_EQ(locus.size(), 401u);
  // CIE 1931 2° observer: 520 nm at (0.0743, 0.8338), 700 nm at (0.7347, 0.2653).
  EXPECT_NEAR(locus[520 - 380].x, 0.0743, 5e-4);
  EXPECT_NEAR(locus[520 - 380].y, 0.8338, 5e-4);
  EXPECT_NEAR(locus[700 - 380].x, 0.7347, 5e-4);
  EXPECT_NEAR(locus[700 - 380].y, 0.2653, 5e-4);
}

TEST(ChromaticityPlot, ItemsFollowThePlaneTheChosenReferencesAndTheReport) {
  const auto report = sample_report();
  ChromaticityOptions options;
  options.references = {false, true, false, false, true};
  const plot::Plot xy = chromaticity_plot_items(report, options);
  EXPECT_EQ(legend(xy),
            (std::vector<std::string>{"DCI-P3", "BT.2020", "通道色域", "通道原色", "面板色域",
                                      "面板原色", "目标区域", "背光白点", "面板白点"}));
  // Channel and panel primaries and the two whites are told apart by their marker shapes.
  EXPECT_EQ(find(xy, "通道原色")->shape, plot::Shape::circle);
  EXPECT_EQ(find(xy, "面板原色")->shape, plot::Shape::square);
  EXPECT_EQ(find(xy, "背光白点")->shape, plot::Shape::ring);
  EXPECT_EQ(find(xy, "面板白点")->shape, plot::Shape::diamond);
  EXPECT_EQ(find(xy, "通道原色")->annotation, "B1");
  const auto& gamut = find(xy, "通道色域")->points;
  ASSERT_EQ(gamut.size(), 5u);
  EXPECT_EQ(gamut[3].x, 0.10);  // B2 before closing on B1
  EXPECT_EQ(gamut[4].x, gamut[0].x);
  EXPECT_EQ(find(xy, "面板白点")->points[0].x, 0.29);
  // The locus is closed by the purple line.
  const auto& locus = xy.items[1].points;  // after the fill
  ASSERT_EQ(locus.size(), 402u);
  EXPECT_EQ(locus.front().x, locus.back().x);

  options.space = ChromaticitySpace::uv;
  options.references = {true, false, false, false, false};
  const plot::Plot uv = chromaticity_plot_items(report, options);
  EXPECT_EQ(uv.x_label, "u′");
  const auto srgb = find(uv, "sRGB")->points;
  const auto expected = spectrum_display::triangle_in(
      ChromaticitySpace::uv, spectrum_display::reference_gamuts[0].primaries_xy);
  ASSERT_EQ(srgb.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(srgb[i].x, expected[i].x);
    EXPECT_EQ(srgb[i].y, expected[i].y);
  }
  // u′v′ of the panel white, as the display library computes it.
  const auto white_uv = *spectrum_display::uv_from_xy({0.29, 0.30});
  EXPECT_EQ(find(uv, "面板白点")->points[0].x, white_uv.u);
  EXPECT_EQ(find(uv, "面板白点")->points[0].y, white_uv.v);

  // Without the panel analysis and with a blocked channel only the rest remains.
  auto bare = report;
  bare.panel.reset();
  bare.channels.g1.xy.reset();
  options.references = {};
  EXPECT_EQ(legend(chromaticity_plot_items(bare, options)),
            (std::vector<std::string>{"目标区域", "背光白点"}));
}

TEST(ChromaticityPlot, LocusFillColoursAreClippedSrgbOfTheChromaticity) {
  auto rgb = [](spectrum_colorimeter::Xy xy) {
    const ImU32 c = approximate_srgb(xy, 70);
    return std::array<int, 4>{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                              static_cast<int>((c >> 16) & 0xFF), static_cast<int>(c >> 24)};
  };
  EXPECT_EQ(rgb({0.3127, 0.3290}), (std::array<int, 4>{255, 255, 255, 70}));  // D65
  EXPECT_EQ(rgb({0.64, 0.33}), (std::array<int, 4>{255, 0, 0, 70}));          // sRGB red primary
  const auto green = rgb({0.0743, 0.8338});  // 520 nm, outside sRGB: clipped, still green
  EXPECT_EQ(green[1], 255);
  EXPECT_LT(green[0], 60);
  const auto fan = chromaticity_plot_items(sample_report(), {}).items.front();
  EXPECT_EQ(fan.kind, plot::Item::Kind::fan);
  EXPECT_EQ(fan.points.size(), 402u);  // D65, then the 401 wavelengths
  EXPECT_EQ(fan.colours.size(), fan.points.size());
}

TEST(ChromaticityPlot, ReadOutNamesTheCoordinatesOfThePlane) {
  EXPECT_EQ(chromaticity_readout(ChromaticitySpace::xy, {0.31272, 0.32903}),
            "x = 0.3127, y = 0.3290");
  EXPECT_EQ(chromaticity_readout(ChromaticitySpace::uv, {0.1978, 0.46832}),
            "u′ = 0.1978, v′ = 0.4683");
}

// The real window's plots in a headless frame: the wheel zooms about the pointer, a double click
// goes back, the plane switch shows the other diagram.
class PlotInWindow : public ::testing::Test {
 protected:
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(100);
  testing::HeadlessUi ui;
  LumoraApp app;

  void SetUp() override {
    app.report = sample_report();
    ui.frame(app, t0);
    ui.frame(app, t0);
  }
  ImVec2 centre(const plot::View& view) const {
    return ImVec2((view.frame_min.x + view.frame_max.x) * 0.5f,
                  (view.frame_min.y + view.frame_max.y) * 0.5f);
  }
};

TEST_F(PlotInWindow, WheelZoomsInAboutThePointerAndADoubleClickResets) {
  ASSERT_GT(app.chromaticity_view.frame_max.x, app.chromaticity_view.frame_min.x);
  ImGuiIO& io = ImGui::GetIO();
  const plot::View& view = app.chromaticity_view;
  // Dear ImGui keeps the pointer on whole pixels.
  const ImVec2 pointer(std::floor(centre(view).x), std::floor(centre(view).y));
  io.MousePos = pointer;
  ui.frame(app, t0);
  EXPECT_FALSE(view.zoomed.has_value());
  // The automatic view as the plot lays it out at its size.
  plot::Plot items = chromaticity_plot_items(*app.report, app.chromaticity);
  const ImVec2 size(view.frame_max.x - view.frame_min.x, view.frame_max.y - view.frame_min.y);
  items.height = size.y;
  const plot::Mapping before = plot::layout(items, plot::View{}, view.frame_min, size);
  io.MouseWheel = 1.0f;
  ui.frame(app, t0);
  io.MouseWheel = 0.0f;
  ASSERT_TRUE(view.zoomed.has_value());
  const plot::Bounds zoomed = *view.zoomed;
  // One notch in: 0.85 of the span, the point under the pointer staying under it.
  EXPECT_NEAR(zoomed.x_max - zoomed.x_min, 0.85 * (before.view.x_max - before.view.x_min), 1e-9);
  const plot::Mapping after = plot::layout(items, view, view.frame_min, size);
  EXPECT_NEAR(after.inverse(pointer).x, before.inverse(pointer).x, 1e-6);
  EXPECT_NEAR(after.inverse(pointer).y, before.inverse(pointer).y, 1e-6);
  EXPECT_FALSE(app.spectrum_view.zoomed.has_value());
  // The reset button, drawn above the plot, is enabled from the next frame on.
  ui.frame(app, t0);
  EXPECT_FALSE(ui.item("复位")->disabled);

  // A double click: two clicks in quick succession at the same place.
  for (int i = 0; i < 2; ++i) {
    io.MouseDown[0] = true;
    ui.frame(app, t0);
    io.MouseDown[0] = false;
    ui.frame(app, t0);
  }
  EXPECT_FALSE(app.chromaticity_view.zoomed.has_value());
}

TEST_F(PlotInWindow, DragPansAndThePlaneSwitchShowsTheOtherDiagram) {
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 start = centre(app.spectrum_view);
  io.MousePos = start;
  ui.frame(app, t0);
  io.MouseDown[0] = true;
  ui.frame(app, t0);
  for (int step = 1; step <= 4; ++step) {
    io.MousePos = ImVec2(start.x + 10.0f * static_cast<float>(step), start.y);
    ui.frame(app, t0);
  }
  io.MouseDown[0] = false;
  ui.frame(app, t0);
  ASSERT_TRUE(app.spectrum_view.zoomed.has_value());
  // Dragged to the right: shorter wavelengths come into view, the span stays.
  EXPECT_LT(app.spectrum_view.zoomed->x_min, 380.0);
  EXPECT_NEAR(app.spectrum_view.zoomed->x_max - app.spectrum_view.zoomed->x_min, 400.0, 1e-6);
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);

  ui.click(app, "CIE 1976 u′v′", t0);
  EXPECT_EQ(app.chromaticity.space, ChromaticitySpace::uv);
  ui.click(app, "Adobe RGB (1998)", t0);
  EXPECT_TRUE(app.chromaticity.references[2]);
  // Neither is an input of the computation.
  EXPECT_FALSE(app.pending_since.has_value());
}

}  // namespace
}  // namespace lumora::app
