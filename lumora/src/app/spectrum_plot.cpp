/*
 * Builds the spectrum curves, the read-out under the pointer and the block that shows both. The
 * items and the read-out text are computed from the report alone, without drawing, and
 * spectrum_plot joins them with the view and the overlay switch kept in LumoraApp. Both get the
 * same switch, so the read-out lists the curves that are drawn.
 */
#include "app/spectrum_plot.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/snapshot.hpp"
#include "app/state.hpp"
#include "app/ui.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

// Sample i of a spectrum on the standard grid belongs to 380 + i nm.
std::vector<plot::Point> over_wavelength(std::span<const double> values) {
  std::vector<plot::Point> points;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    points.push_back({static_cast<double>(spectrum_grid::nm_at(i)), values[i]});
  }
  return points;
}

}  // namespace

plot::Plot spectrum_plot_items(const spectrum_lumora::StudioReport& report,
                               bool show_channel_overlay) {
  plot::Plot p;
  p.id = "white_spectrum_plot";
  p.height = 260.0f;
  p.x_label = "波长 (nm)";
  p.y_label = "相对强度";
  p.legend = plot::Plot::Legend::top_right;  // the deep red, where a white has little power
  // The fixed range keeps the axes still from one report to the next, with a margin of 0.05 below
  // 0 and above 1.
  p.fixed = {spectrum_grid::wavelengths_nm.front(), spectrum_grid::wavelengths_nm.back(), -0.05,
             1.05};
  p.line("白光", over_wavelength(report.white_spectrum), IM_COL32(30, 30, 30, 255), 1.6f);
  if (show_channel_overlay) {
    p.line("B 通道", over_wavelength(report.blue_normalized), ui::colour(ui::blue_channel), 1.0f);
    p.line("G 通道", over_wavelength(report.green_normalized), ui::colour(ui::green_channel), 1.0f);
    p.line("R 通道", over_wavelength(report.red_normalized), ui::colour(ui::red_channel), 1.0f);
  }
  return p;
}

std::string spectrum_readout(const spectrum_lumora::StudioReport& report, bool show_channel_overlay,
                             double nm) {
  const double first = spectrum_grid::wavelengths_nm.front();
  const double last = spectrum_grid::wavelengths_nm.back();
  const double at = std::clamp(std::round(nm), first, last);
  // Distance from the first wavelength serves as the index because the grid steps by 1 nm: 555.6
  // is rounded to 556, which on a grid from 380 is sample 176.
  const auto i = static_cast<std::size_t>(at - first);
  auto value = [&](const std::vector<double>& values) {
    // A spectrum shorter than the grid, or an empty one, reads as a dash instead of being indexed
    // past its end.
    return i < values.size() ? spectrum_text::fixed(values[i], 3) : std::string("—");
  };
  std::string text =
      "λ = " + spectrum_text::fixed(at, 0) + " nm\n白光 " + value(report.white_spectrum);
  if (show_channel_overlay) {
    text += "\nB " + value(report.blue_normalized) + "  G " + value(report.green_normalized) +
            "  R " + value(report.red_normalized);
  }
  return text;
}

void spectrum_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height) {
  ImGui::PushID("spectrum");
  ui::heading("白光光谱");
  ImGui::SameLine();
  ui::checkbox("叠加 B/G/R 通道", app.show_channel_overlay);
  // Comes before plot::draw, so a zoom cleared by the reset button is already gone from the view
  // when the plot is drawn in this frame.
  plot_tools(app, app.spectrum_view, "spectrum");
  plot::Plot p = spectrum_plot_items(report, app.show_channel_overlay);
  p.height = height;
  if (const auto at = plot::draw(p, app.spectrum_view)) {
    ui::tooltip(spectrum_readout(report, app.show_channel_overlay, at->x));
  }
  ImGui::PopID();
}

}  // namespace lumora::app
