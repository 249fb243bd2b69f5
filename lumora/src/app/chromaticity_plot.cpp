#include "app/chromaticity_plot.hpp"

#include "app/ui.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_colorimeter/gamut.hpp"

namespace lumora::app {
namespace {

plot::Point point(const spectrum_colorimeter::Xy& xy) { return {xy.x, xy.y}; }

// Reference triangles in the order R, G, B.
std::vector<plot::Point> triangle(const std::array<spectrum_colorimeter::Xy, 3>& primaries) {
  return {point(primaries[0]), point(primaries[1]), point(primaries[2])};
}

constexpr ImU32 target_orange = IM_COL32(220, 120, 20, 255);
constexpr ImU32 reference_outline = IM_COL32(120, 120, 120, 255);

}  // namespace

std::vector<plot::Point> spectral_locus() {
  const spectrum_colorimeter::ColorMatching cmf = spectrum_colorimeter::observer_1nm();
  std::vector<plot::Point> locus;
  locus.reserve(cmf.x_bar.size());
  for (std::size_t i = 0; i < cmf.x_bar.size(); ++i) {
    const double s = cmf.x_bar[i] + cmf.y_bar[i] + cmf.z_bar[i];
    locus.push_back(s > 0 ? plot::Point{cmf.x_bar[i] / s, cmf.y_bar[i] / s} : plot::Point{0, 0});
  }
  return locus;
}

plot::Plot chromaticity_plot_items(const spectrum_lumora::StudioReport& report) {
  plot::Plot p;
  p.id = "chromaticity_plot";
  p.height = 360.0f;
  p.x_label = "x";
  p.y_label = "y";
  p.fixed = {0.0, 0.8, 0.0, 0.9};

  const std::vector<plot::Point> locus = spectral_locus();
  p.line("光谱轨迹", locus, IM_COL32(140, 140, 140, 255), 1.0f);
  p.line("紫线", {locus.back(), locus.front()}, IM_COL32(150, 110, 190, 255), 1.0f);
  p.polygon("NTSC 1953", triangle(spectrum_colorimeter::kNtscPrimaries), reference_outline, 1.0f,
            IM_COL32(200, 170, 60, 30));
  p.polygon("BT.2020", triangle(spectrum_colorimeter::kBt2020Primaries), reference_outline, 1.0f,
            IM_COL32(80, 170, 200, 30));

  const auto& channels = report.channels;
  if (channels.b1.xy && channels.g1.xy && channels.r1.xy) {
    const plot::Point b1 = point(*channels.b1.xy);
    const plot::Point g1 = point(*channels.g1.xy);
    const plot::Point r1 = point(*channels.r1.xy);
    const bool has_b2 = channels.b2 && channels.b2->xy;
    std::vector<plot::Point> gamut{b1, g1, r1};
    if (has_b2) gamut.push_back(point(*channels.b2->xy));
    gamut.push_back(b1);
    p.line("本方案色域", std::move(gamut), IM_COL32(200, 60, 30, 255), 2.0f);
    p.marker("B1", b1, 4.0f, ui::colour(ui::blue_channel));
    p.marker("G1", g1, 4.0f, ui::colour(ui::green_channel));
    p.marker("R1", r1, 4.0f, ui::colour(ui::red_channel));
    if (has_b2) p.marker("B2", point(*channels.b2->xy), 4.0f, IM_COL32(120, 60, 190, 255));
  }

  const double x = report.target.x;
  const double y = report.target.y;
  const double t = report.target.tolerance;
  p.polygon("目标区域 ±0.005", {{x - t, y - t}, {x + t, y - t}, {x + t, y + t}, {x - t, y + t}},
            target_orange, 1.0f, std::nullopt);
  p.marker("目标白点", {x, y}, 3.0f, target_orange);
  const plot::Point white{report.white_xy[0], report.white_xy[1]};
  p.marker("白点", white, 5.0f, IM_COL32(0, 0, 0, 255));
  p.marker("白点芯", white, 3.0f, IM_COL32(245, 245, 245, 255));
  return p;
}

void chromaticity_plot(const spectrum_lumora::StudioReport& report) {
  ui::strong_label("CIE 1931 色度图与色域");
  plot::draw(chromaticity_plot_items(report));
}

}  // namespace lumora::app
