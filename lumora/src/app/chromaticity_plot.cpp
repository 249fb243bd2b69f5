#include "app/chromaticity_plot.hpp"

#include <algorithm>
#include <cmath>

#include "app/gamut_rings_plot.hpp"
#include "app/results_panel.hpp"
#include "app/snapshot.hpp"
#include "app/state.hpp"
#include "app/ui.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_display/ucs.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

using spectrum_colorimeter::Xy;
using spectrum_display::ChromaticitySpace;

constexpr ImU32 locus_colour = IM_COL32(90, 90, 90, 255);
constexpr ImU32 target_orange = IM_COL32(220, 120, 20, 255);
constexpr ImU32 channel_gamut_colour = IM_COL32(200, 60, 30, 255);
constexpr ImU32 panel_gamut_colour = IM_COL32(20, 20, 20, 255);
// The locus fill stays faint so that every line and marker reads clearly over it.
constexpr unsigned char locus_fill_alpha = 70;

// Outline colours of the reference gamuts, in the order of reference_gamuts.
constexpr std::array<ImU32, spectrum_display::reference_gamuts.size()> reference_colours{
    IM_COL32(40, 110, 200, 255),   // sRGB
    IM_COL32(160, 60, 170, 255),   // DCI-P3
    IM_COL32(0, 140, 140, 255),    // Adobe RGB
    IM_COL32(170, 130, 20, 255),   // NTSC
    IM_COL32(110, 110, 110, 255),  // BT.2020
};

// Illuminant D65, the white the locus fill fades to (CIE 15:2004, table T.3).
constexpr Xy d65{0.31272, 0.32903};

double srgb_encode(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

std::vector<plot::Point> plane_points(ChromaticitySpace space, const std::vector<Xy>& xy) {
  std::vector<plot::Point> out;
  for (const Xy& p : xy) {
    const auto q = to_plane(space, p);
    out.push_back(q.value_or(plot::Point{NAN, NAN}));
  }
  return out;
}

// The faint locus fill and the locus itself, closed by the purple line.
void add_locus(plot::Plot& p, ChromaticitySpace space) {
  std::vector<Xy> xy;
  for (const plot::Point& q : spectral_locus()) xy.push_back({q.x, q.y});
  std::vector<ImU32> colours;
  colours.reserve(xy.size());
  for (const Xy& q : xy) colours.push_back(approximate_srgb(q, locus_fill_alpha));
  std::vector<plot::Point> rim = plane_points(space, xy);
  p.fan(*to_plane(space, d65), IM_COL32(255, 255, 255, locus_fill_alpha), rim, std::move(colours));
  rim.push_back(rim.front());
  p.line("", std::move(rim), locus_colour, 1.2f);
}

void add_gamut(plot::Plot& p, ChromaticitySpace space, const std::string& name,
               const std::vector<Xy>& corners, ImU32 colour, float width) {
  std::vector<plot::Point> points = plane_points(space, corners);
  points.push_back(points.front());
  p.line(name, std::move(points), colour, width);
}

}  // namespace

std::vector<Xy> target_outline_xy(const spectrum_lumora::TargetWhitePoint& target) {
  const double x = target.x;
  const double y = target.y;
  const double t = target.tolerance;
  if (target.space == spectrum_lumora::TargetSpace::xy) {
    return {{x - t, y - t}, {x + t, y - t}, {x + t, y + t}, {x - t, y + t}};
  }
  const auto centre = spectrum_display::uv_from_xy({x, y});
  if (!centre) return {};
  return spectrum_display::uv_circle_in_xy(*centre, t, target_circle_points);
}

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

std::optional<plot::Point> to_plane(ChromaticitySpace space, const Xy& xy) {
  if (space == ChromaticitySpace::xy) return plot::Point{xy.x, xy.y};
  const auto uv = spectrum_display::uv_from_xy(xy);
  if (!uv) return std::nullopt;
  return plot::Point{uv->u, uv->v};
}

ImU32 approximate_srgb(const Xy& xy, unsigned char alpha) {
  if (!(xy.y > 0)) return IM_COL32(0, 0, 0, alpha);
  const double X = xy.x / xy.y;
  const double Z = (1.0 - xy.x - xy.y) / xy.y;
  // XYZ to linear sRGB (IEC 61966-2-1:1999, D65).
  std::array<double, 3> rgb{3.2406 * X - 1.5372 - 0.4986 * Z, -0.9689 * X + 1.8758 + 0.0415 * Z,
                            0.0557 * X - 0.2040 + 1.0570 * Z};
  for (double& c : rgb) c = std::max(c, 0.0);
  const double largest = std::max({rgb[0], rgb[1], rgb[2]});
  if (!(largest > 0)) return IM_COL32(0, 0, 0, alpha);
  auto byte = [&](double c) {
    return static_cast<int>(std::lround(std::clamp(srgb_encode(c / largest), 0.0, 1.0) * 255.0));
  };
  return IM_COL32(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), alpha);
}

plot::Plot chromaticity_plot_items(const spectrum_lumora::StudioReport& report,
                                   const ChromaticityOptions& options) {
  const ChromaticitySpace space = options.space;
  plot::Plot p;
  p.id = "chromaticity_plot";
  p.height = 360.0f;
  p.equal_scale = true;
  if (space == ChromaticitySpace::xy) {
    p.x_label = "x";
    p.y_label = "y";
    p.fixed = {0.0, 0.8, 0.0, 0.9};
  } else {
    p.x_label = "u′";
    p.y_label = "v′";
    p.fixed = {0.0, 0.65, 0.0, 0.6};
  }
  add_locus(p, space);

  for (std::size_t i = 0; i < spectrum_display::reference_gamuts.size(); ++i) {
    if (!options.references[i]) continue;
    const auto& reference = spectrum_display::reference_gamuts[i];
    const auto triangle = spectrum_display::triangle_in(space, reference.primaries_xy);
    p.polygon(short_reference_name(reference.id),
              {{triangle[0].x, triangle[0].y},
               {triangle[1].x, triangle[1].y},
               {triangle[2].x, triangle[2].y}},
              reference_colours[i], 1.5f, std::nullopt);
  }

  const auto& channels = report.channels;
  if (channels.b1.xy && channels.g1.xy && channels.r1.xy) {
    const bool has_b2 = channels.b2 && channels.b2->xy;
    std::vector<Xy> corners{*channels.b1.xy, *channels.g1.xy, *channels.r1.xy};
    if (has_b2) corners.push_back(*channels.b2->xy);
    add_gamut(p, space, "通道色域", corners, channel_gamut_colour, 2.0f);
    auto channel_marker = [&](const std::string& name, const Xy& xy, ui::Rgb colour,
                              const char* label) {
      if (auto q = to_plane(space, xy)) {
        p.marker(name, *q, 4.5f, ui::colour(colour), plot::Shape::circle, label);
      }
    };
    channel_marker("通道原色", *channels.b1.xy, ui::blue_channel, "B1");
    channel_marker("", *channels.g1.xy, ui::green_channel, "G1");
    channel_marker("", *channels.r1.xy, ui::red_channel, "R1");
    if (has_b2) channel_marker("", *channels.b2->xy, ui::quad_purple, "B2");
  }

  if (const auto& panel = report.panel) {
    if (panel->r.xy && panel->g.xy && panel->b.xy) {
      add_gamut(p, space, "面板色域", {*panel->r.xy, *panel->g.xy, *panel->b.xy},
                panel_gamut_colour, 1.5f);
    }
    const std::array<std::pair<const spectrum_display::PanelPrimary*, ui::Rgb>, 3> primaries{
        {{&panel->r, ui::red_channel},
         {&panel->g, ui::green_channel},
         {&panel->b, ui::blue_channel}}};
    bool named = false;
    for (const auto& [primary, colour] : primaries) {
      if (!primary->xy) continue;
      if (auto q = to_plane(space, *primary->xy)) {
        p.marker(named ? "" : "面板原色", *q, 4.0f, ui::colour(colour), plot::Shape::square);
        named = true;
      }
    }
  }

  add_gamut(p, space, "目标区域", target_outline_xy(report.target), target_orange, 1.0f);
  if (auto q = to_plane(space, Xy{report.white_xy[0], report.white_xy[1]})) {
    p.marker("背光白点", *q, 4.5f, IM_COL32(0, 0, 0, 255), plot::Shape::ring);
  }
  if (report.panel) {
    if (auto q = to_plane(space, report.panel->white.xy)) {
      p.marker("面板白点", *q, 4.0f, IM_COL32(250, 250, 250, 255), plot::Shape::diamond);
    }
  }
  return p;
}

std::string chromaticity_readout(ChromaticitySpace space, plot::Point p) {
  using spectrum_text::fixed;
  if (space == ChromaticitySpace::xy) return "x = " + fixed(p.x, 4) + ", y = " + fixed(p.y, 4);
  return "u′ = " + fixed(p.x, 4) + ", v′ = " + fixed(p.y, 4);
}

void chromaticity_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height) {
  ImGui::PushID("chromaticity");
  ui::heading("色度图");
  ImGui::SameLine();
  ChromaticitySpace& space = app.chromaticity.space;
  const bool rings = app.diagram == Diagram::gamut_rings;
  if (ui::radio_button("CIE 1931 xy", !rings && space == ChromaticitySpace::xy)) {
    app.chromaticity_view.zoomed.reset();
    space = ChromaticitySpace::xy;
    app.diagram = Diagram::chromaticity;
  }
  ImGui::SameLine();
  if (ui::radio_button("CIE 1976 u′v′", !rings && space == ChromaticitySpace::uv)) {
    app.chromaticity_view.zoomed.reset();
    space = ChromaticitySpace::uv;
    app.diagram = Diagram::chromaticity;
  }
  ImGui::SameLine();
  if (ui::radio_button("色域环 a*b*", app.diagram == Diagram::gamut_rings)) {
    app.diagram = Diagram::gamut_rings;
  }
  if (app.diagram == Diagram::gamut_rings) {
    gamut_rings_plot(app, report, height);
    ImGui::PopID();
    return;
  }
  plot_tools(app, app.chromaticity_view, "chromaticity");
  plot::Plot p = chromaticity_plot_items(report, app.chromaticity);
  p.height = height;
  if (const auto at = plot::draw(p, app.chromaticity_view)) {
    ui::tooltip(chromaticity_readout(space, *at));
  }
  ImGui::PopID();
}

}  // namespace lumora::app
