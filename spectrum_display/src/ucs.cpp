#include "spectrum_display/ucs.hpp"

#include <cmath>
#include <numbers>

#include "spectrum_grid/grid.hpp"

namespace spectrum_display {
namespace {

// u′ = 4a / d, v′ = 9b / d for both forms (a, b = x, y or X, Y).
std::optional<Uv> ratio(double a, double b, double denominator) {
  if (!(denominator > 0) || !std::isfinite(denominator)) return std::nullopt;
  const Uv uv{4 * a / denominator, 9 * b / denominator};
  if (!std::isfinite(uv.u) || !std::isfinite(uv.v)) return std::nullopt;
  return uv;
}

}  // namespace

std::optional<Uv> uv_from_xy(const Xy& xy) { return ratio(xy.x, xy.y, -2 * xy.x + 12 * xy.y + 3); }

std::optional<Uv> uv_from_xyz(const Xyz& xyz) {
  return ratio(xyz.X, xyz.Y, xyz.X + 15 * xyz.Y + 3 * xyz.Z);
}

std::optional<Xy> xy_from_uv(const Uv& uv) {
  const double denominator = 6 * uv.u - 16 * uv.v + 12;
  if (!(denominator > 0) || !std::isfinite(denominator)) return std::nullopt;
  const Xy xy{9 * uv.u / denominator, 4 * uv.v / denominator};
  if (!std::isfinite(xy.x) || !std::isfinite(xy.y)) return std::nullopt;
  return xy;
}

std::vector<Xy> uv_circle_in_xy(const Uv& centre, double radius, std::size_t count) {
  std::vector<Xy> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
    const Uv point{centre.u + radius * std::cos(angle), centre.v + radius * std::sin(angle)};
    if (const auto xy = xy_from_uv(point)) out.push_back(*xy);
  }
  return out;
}

std::vector<LocusPoint> spectral_locus_uv() {
  const spectrum_colorimeter::ColorMatching cmf = spectrum_colorimeter::observer_1nm();
  std::vector<LocusPoint> locus;
  locus.reserve(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    if (const auto uv = uv_from_xyz({cmf.x_bar[i], cmf.y_bar[i], cmf.z_bar[i]})) {
      locus.push_back({spectrum_grid::nm_at(i), *uv});
    }
  }
  return locus;
}

}  // namespace spectrum_display
