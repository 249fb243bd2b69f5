#include "app/gamut_rings_plot.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/export.hpp"
#include "app/snapshot.hpp"
#include "app/state.hpp"
#include "app/ui.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

constexpr ImU32 axis_line_colour = IM_COL32(0, 0, 0, 90);
// The bands' grey runs over this CIELAB lightness range instead of 0–100: L* 100 would be the
// plot's own white.
constexpr double darkest_shade_l = 15.0;
constexpr double lightest_shade_l = 90.0;
// Outlines a little darker than their band, so each ring's edge reads against both neighbours.
constexpr double outline_darkening_l = 22.0;

double srgb_encode(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// The sRGB grey whose CIELAB lightness is `l` (CIE 15:2004: Y = ((L* + 16) / 116)³ above
// L* = 8, L* / 903.3 below).
ImU32 grey_of_lightness(double l, unsigned char alpha) {
  l = std::clamp(l, 0.0, 100.0);
  const double y = l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / 903.3;
  const int level = static_cast<int>(std::lround(std::clamp(srgb_encode(y), 0.0, 1.0) * 255.0));
  return IM_COL32(level, level, level, alpha);
}

double shade_lightness(double l_star) {
  return darkest_shade_l +
         (lightest_shade_l - darkest_shade_l) * std::clamp(l_star, 0.0, 100.0) / 100.0;
}

}  // namespace

std::vector<plot::Point> ring_outline(const spectrum_display::GamutRing& ring) {
  constexpr double sector_rad = spectrum_display::ring_sector_deg * std::numbers::pi / 180.0;
  constexpr double step_rad = sector_rad / ring_arc_steps;
  std::vector<plot::Point> points;
  points.reserve(ring.radius.size() * (ring_arc_steps + 1) + 1);
  for (std::size_t k = 0; k < ring.radius.size(); ++k) {
    const double r = ring.radius[k];
    for (int s = 0; s <= ring_arc_steps; ++s) {
      const double h = static_cast<double>(k) * sector_rad + s * step_rad;
      points.push_back({r * std::cos(h), r * std::sin(h)});
    }
  }
  points.push_back(points.front());
  return points;
}

ImU32 ring_band_colour(double l_star) { return grey_of_lightness(shade_lightness(l_star), 255); }

plot::Plot gamut_rings_plot_items(const spectrum_display::ColourVolume& volume) {
  plot::Plot p;
  p.id = "gamut_rings_plot";
  p.height = 360.0f;
  p.equal_scale = true;
  p.x_label = "a*";
  p.y_label = "b*";
  p.fixed = {-100.0, 100.0, -100.0, 100.0};
  const auto& rings = volume.rings;
  // The bands, outermost first, each painted over by the smaller ones inside it; the legend
  // lists them in that order, the outer ring on top.
  for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
    std::vector<plot::Point> rim = ring_outline(*ring);
    rim.pop_back();  // the fan closes itself
    const ImU32 shade = ring_band_colour(ring->l_star);
    p.fan({0.0, 0.0}, shade, rim, std::vector<ImU32>(rim.size(), shade));
    p.items.back().name = "L* " + spectrum_text::fixed(ring->l_star, 0);
  }
  double extent = 100.0;
  for (const auto& ring : rings) {
    for (const double r : ring.radius) extent = std::max(extent, r);
  }
  // The a* and b* axes through the achromatic point, over the bands and under the outlines.
  p.line("", {{-extent, 0.0}, {extent, 0.0}}, axis_line_colour, 1.0f);
  p.line("", {{0.0, -extent}, {0.0, extent}}, axis_line_colour, 1.0f);
  for (const auto& ring : rings) {
    p.line("", ring_outline(ring),
           grey_of_lightness(shade_lightness(ring.l_star) - outline_darkening_l, 255), 1.2f);
  }
  return p;
}

const spectrum_display::ColourVolume* report_colour_volume(
    const spectrum_lumora::StudioReport& report) {
  if (!report.panel || !report.panel->colour_volume || !*report.panel->colour_volume) {
    return nullptr;
  }
  return &**report.panel->colour_volume;
}

}  // namespace lumora::app

namespace lumora::app {

std::string gamut_rings_readout(plot::Point p) {
  using spectrum_text::fixed;
  double hue_deg = std::atan2(p.y, p.x) * 180.0 / std::numbers::pi;
  if (hue_deg < 0) hue_deg += 360.0;
  return "a* = " + fixed(p.x, 1) + ", b* = " + fixed(p.y, 1) + "（C*ab " +
         fixed(std::hypot(p.x, p.y), 1) + "，h " + fixed(hue_deg, 0) + "°）";
}

void gamut_rings_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height) {
  const spectrum_display::ColourVolume* volume = report_colour_volume(report);
  if (volume == nullptr) {
    if (report.panel && report.panel->colour_volume) {
      ui::label("面板白点在 CIELAB 中没有色域（X 或 Z 不为正），画不出色域环。");
    } else if (app.design.panel && app.design.panel->colour_volume) {
      ui::label("色彩体积将随下次计算给出，色域环随后显示。");
    } else {
      ui::label("色域环画的是面板的 CIELAB 色彩体积，尚未开启（开启后每次计算稍慢）。");
      if (ui::button("开启色彩体积")) {
        app.design.panel->colour_volume = true;
        app.pending_since = Clock::now();
      }
    }
    return;
  }
  if (plot_tools(app, app.gamut_rings_view, "gamut_rings", "保存为 SVG")) {
    export_gamut_rings_svg(app);
  }
  plot::Plot p = gamut_rings_plot_items(*volume);
  p.height = height;
  if (const auto at = plot::draw(p, app.gamut_rings_view)) ui::tooltip(gamut_rings_readout(*at));
}

}  // namespace lumora::app
