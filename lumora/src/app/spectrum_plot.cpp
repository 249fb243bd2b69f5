#include "app/spectrum_plot.hpp"

#include <span>

#include "app/ui.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_grid/grid.hpp"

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

void spectrum_plot(const spectrum_lumora::StudioReport& report, bool show_channel_overlay) {
  ui::strong_label("白光光谱");
  plot::draw(spectrum_plot_items(report, show_channel_overlay));
}

}  // namespace lumora::app
