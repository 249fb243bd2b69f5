#include "svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_display/ucs.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_report {
namespace {

using spectrum_colorimeter::Xy;

// Data coordinates onto the SVG's pixels (y up).
struct Frame {
  double x0, x1, y0, y1;            // data range
  double left, top, width, height;  // plot area, px
  double px(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double py(double y) const { return top + (1.0 - (y - y0) / (y1 - y0)) * height; }
};

std::string points(const Frame& f, std::span<const std::array<double, 2>> data) {
  std::string out;
  for (const auto& [x, y] : data) out += fmt::format("{:.1f},{:.1f} ", f.px(x), f.py(y));
  if (!out.empty()) out.pop_back();
  return out;
}

std::string axes(const Frame& f, double x_step, double y_step, const char* x_label,
                 const char* y_label, int x_decimals, int y_decimals) {
  std::string out = fmt::format(
      R"svg(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" stroke="#444"/>)svg",
      f.left, f.top, f.width, f.height);
  const auto ticks = [](double from, double to, double step) {
    std::vector<double> values;
    for (int i = 0;; ++i) {
      const double v = from + i * step;
      if (v > to + step * 1e-6) break;
      values.push_back(v);
    }
    return values;
  };
  for (const double x : ticks(f.x0, f.x1, x_step)) {
    out += fmt::format(
        R"svg(<line x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="#ddd"/>)svg"
        R"svg(<text x="{0:.1f}" y="{3:.1f}" text-anchor="middle">{4:.{5}f}</text>)svg",
        f.px(x), f.top, f.top + f.height, f.top + f.height + 14, x, x_decimals);
  }
  for (const double y : ticks(f.y0, f.y1, y_step)) {
    out += fmt::format(
        R"svg(<line x1="{0:.1f}" y1="{1:.1f}" x2="{2:.1f}" y2="{1:.1f}" stroke="#ddd"/>)svg"
        R"svg(<text x="{3:.1f}" y="{4:.1f}" text-anchor="end">{5:.{6}f}</text>)svg",
        f.left, f.py(y), f.left + f.width, f.left - 4, f.py(y) + 4, y, y_decimals);
  }
  out += fmt::format(R"svg(<text x="{:.1f}" y="{:.1f}" text-anchor="middle">{}</text>)svg",
                     f.left + f.width / 2, f.top + f.height + 30, x_label);
  out += fmt::format(
      R"svg(<text x="{0:.1f}" y="{1:.1f}" text-anchor="middle" transform="rotate(-90 {0:.1f} {1:.1f})">{2}</text>)svg",
      f.left - 34, f.top + f.height / 2, y_label);
  return out;
}

std::string svg_open(double width, double height, const char* label) {
  return fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {0:.0f} {1:.0f}" width="{0:.0f}" height="{1:.0f}" role="img" aria-label="{2}" font-size="11" font-family="sans-serif">)svg",
      width, height, label);
}

}  // namespace

std::vector<Xy> target_circle_xy(const spectrum_lumora::TargetWhitePoint& target) {
  const auto centre = spectrum_display::uv_from_xy({target.x, target.y});
  if (!centre) return {};
  return spectrum_display::uv_circle_in_xy(*centre, target.tolerance, target_circle_points);
}

std::string target_circle_title(const spectrum_lumora::TargetWhitePoint& target, Diagram diagram) {
  return fmt::format("目标 Δu′v′ ≤ {}（u′v′ 中的圆{}）", spectrum_text::shortest(target.tolerance),
                     diagram == Diagram::xy ? "，此处为其在 xy 中的像" : "");
}

std::string spectrum_svg(const spectrum_lumora::StudioReport& report) {
  constexpr std::size_t n = spectrum_grid::count;
  const std::array<const std::vector<double>*, 3> channels{
      &report.blue_normalized, &report.green_normalized, &report.red_normalized};
  // The white is the shares' mix divided by its maximum; each channel's part of it likewise.
  std::vector<double> mix(n, 0.0);
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t i = 0; i < n && i < channels[c]->size(); ++i) {
      mix[i] += report.shares[c] * (*channels[c])[i];
    }
  }
  const double peak = *std::max_element(mix.begin(), mix.end());
  const Frame f{380, 780, 0, 1.05, 52, 12, 640, 250};
  std::string out = svg_open(720, 310, "白光光谱与三个通道");
  out += axes(f, 50, 0.2, "波长 (nm)", "相对强度", 0, 1);
  static constexpr std::array<const char*, 3> colours{"#185fa5", "#3b6d11", "#a32d2d"};
  static constexpr std::array<const char*, 3> names{"蓝通道", "绿通道", "红通道 (KSF)"};
  for (std::size_t c = 0; c < 3 && peak > 0; ++c) {
    std::vector<std::array<double, 2>> line;
    for (std::size_t i = 0; i < n && i < channels[c]->size(); ++i) {
      line.push_back({static_cast<double>(spectrum_grid::nm_at(i)),
                      report.shares[c] * (*channels[c])[i] / peak});
    }
    out += fmt::format(
        R"svg(<polyline fill="none" stroke="{}" stroke-width="1.2" points="{}"><title>{}</title></polyline>)svg",
        colours[c], points(f, line), names[c]);
  }
  std::vector<std::array<double, 2>> white;
  for (std::size_t i = 0; i < report.white_spectrum.size(); ++i) {
    white.push_back({static_cast<double>(spectrum_grid::nm_at(i)), report.white_spectrum[i]});
  }
  out += fmt::format(
      R"svg(<polyline fill="none" stroke="#111" stroke-width="2" points="{}"><title>白光</title></polyline>)svg",
      points(f, white));
  out += "</svg>";
  return out;
}

std::string chromaticity_svg(Diagram diagram, const DesignPage& page) {
  const bool xy = diagram == Diagram::xy;
  // 1 : 1 at 375 px per unit in both diagrams, wide enough for the whole locus (x to 0.735, y to
  // 0.834; u′ to 0.624, v′ to 0.587); side by side they fit the page's width.
  const Frame f =
      xy ? Frame{0, 0.8, 0, 0.9, 44, 10, 300, 337.5} : Frame{0, 0.65, 0, 0.6, 44, 10, 243.75, 225};
  const auto plane = [&](const Xy& p) -> std::optional<std::array<double, 2>> {
    if (xy) return std::array<double, 2>{p.x, p.y};
    const auto uv = spectrum_display::uv_from_xy(p);
    if (!uv) return std::nullopt;
    return std::array<double, 2>{uv->u, uv->v};
  };
  const auto polygon = [&](std::span<const Xy> corners) {
    std::vector<std::array<double, 2>> out;
    for (const Xy& p : corners) {
      if (auto q = plane(p)) out.push_back(*q);
    }
    return out;
  };
  std::string out = svg_open(f.left + f.width + 12, f.top + f.height + 40,
                             xy ? "CIE 1931 xy 色度图" : "CIE 1976 u′v′ 色度图");
  out += axes(f, 0.1, 0.1, xy ? "x" : "u′", xy ? "y" : "v′", 1, 1);

  const spectrum_colorimeter::ColorMatching cmf = spectrum_colorimeter::observer_1nm();
  std::vector<Xy> locus;
  for (std::size_t i = 0; i < cmf.x_bar.size(); ++i) {
    const double s = cmf.x_bar[i] + cmf.y_bar[i] + cmf.z_bar[i];
    if (s > 0) locus.push_back({cmf.x_bar[i] / s, cmf.y_bar[i] / s});
  }
  out += fmt::format(
      R"svg(<polygon fill="#f4f4f4" stroke="#5a5a5a" stroke-width="1.2" points="{}"><title>光谱轨迹</title></polygon>)svg",
      points(f, polygon(locus)));

  static constexpr std::array<const char*, 5> reference_colours{"#7f7f7f", "#c58a1b", "#7b52ab",
                                                                "#a0a0a0", "#1f77b4"};
  for (std::size_t r = 0; r < spectrum_display::reference_gamuts.size(); ++r) {
    const auto& reference = spectrum_display::reference_gamuts[r];
    out += fmt::format(
        R"svg(<polygon fill="none" stroke="{}" stroke-width="1" stroke-dasharray="5 3" points="{}"><title>{}</title></polygon>)svg",
        reference_colours[r], points(f, polygon(reference.primaries_xy)), reference.name);
  }
  const auto& channels = page.report.channels;
  if (channels.r1.xy && channels.g1.xy && channels.b1.xy) {
    const std::array<Xy, 3> corners{*channels.r1.xy, *channels.g1.xy, *channels.b1.xy};
    out += fmt::format(
        R"svg(<polygon fill="none" stroke="#555" stroke-width="1.2" stroke-dasharray="2 2" points="{}"><title>通道基色 R1-G1-B1</title></polygon>)svg",
        points(f, polygon(corners)));
  }
  if (const auto& panel = page.report.panel; panel && panel->r.xy && panel->g.xy && panel->b.xy) {
    const std::array<Xy, 3> corners{*panel->r.xy, *panel->g.xy, *panel->b.xy};
    out += fmt::format(
        R"svg(<polygon fill="none" stroke="#111" stroke-width="2" points="{}"><title>面板基色</title></polygon>)svg",
        points(f, polygon(corners)));
  }
  if (page.tolerance) {
    for (const Xy& white : page.tolerance->whites) {
      if (const auto q = plane(white)) {
        out += fmt::format(
            R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="1.2" fill="#d62728" fill-opacity="0.45"/>)svg",
            f.px((*q)[0]), f.py((*q)[1]));
      }
    }
  }
  const auto& target = page.report.target;
  if (target.space == spectrum_lumora::TargetSpace::uv) {
    // The tolerance is a circle in u′v′; in xy its image, through the same points.
    out += fmt::format(
        R"svg(<polygon fill="none" stroke="#2ca02c" stroke-width="1.2" points="{}"><title>{}</title></polygon>)svg",
        points(f, polygon(target_circle_xy(target))), target_circle_title(target, diagram));
  } else if (xy) {
    out += fmt::format(
        R"svg(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" stroke="#2ca02c" stroke-width="1.2"><title>目标 ± 容差</title></rect>)svg",
        f.px(target.x - target.tolerance), f.py(target.y + target.tolerance),
        f.px(target.x + target.tolerance) - f.px(target.x - target.tolerance),
        f.py(target.y - target.tolerance) - f.py(target.y + target.tolerance));
  } else if (const auto q = plane({target.x, target.y})) {
    out += fmt::format(
        R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="4" fill="none" stroke="#2ca02c" stroke-width="1.2"><title>目标</title></circle>)svg",
        f.px((*q)[0]), f.py((*q)[1]));
  }
  if (const auto q = plane({page.report.white_xy[0], page.report.white_xy[1]})) {
    out += fmt::format(
        R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="3.5" fill="#fff" stroke="#111" stroke-width="1.5"><title>背光白点</title></circle>)svg",
        f.px((*q)[0]), f.py((*q)[1]));
  }
  if (const auto& panel = page.report.panel) {
    if (const auto q = plane(panel->white.xy)) {
      out += fmt::format(
          R"svg(<rect x="{:.1f}" y="{:.1f}" width="6" height="6" fill="#111" transform="rotate(45 {:.1f} {:.1f})"><title>面板白点</title></rect>)svg",
          f.px((*q)[0]) - 3, f.py((*q)[1]) - 3, f.px((*q)[0]), f.py((*q)[1]));
    }
  }
  out += "</svg>";
  return out;
}

std::string tolerance_svg(const DesignPage& page) {
  const auto& target = page.report.target;
  const bool circle = target.space == spectrum_lumora::TargetSpace::uv;
  const std::vector<Xy> outline = circle ? target_circle_xy(target) : std::vector<Xy>{};
  // The cloud and the target's square (or circle), 1 : 1, with a tenth of the span around them.
  double x0 = target.x - target.tolerance, x1 = target.x + target.tolerance;
  double y0 = target.y - target.tolerance, y1 = target.y + target.tolerance;
  if (circle) {
    x0 = x1 = target.x;
    y0 = y1 = target.y;
  }
  for (const Xy& point : outline) {
    x0 = std::min(x0, point.x);
    x1 = std::max(x1, point.x);
    y0 = std::min(y0, point.y);
    y1 = std::max(y1, point.y);
  }
  for (const Xy& white : page.tolerance->whites) {
    x0 = std::min(x0, white.x);
    x1 = std::max(x1, white.x);
    y0 = std::min(y0, white.y);
    y1 = std::max(y1, white.y);
  }
  const double span = std::max(x1 - x0, y1 - y0) * 1.2;
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  // Ticks at a round step of about a quarter of the span, so that their labels have room.
  const double raw = span / 4;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double step = (raw / magnitude < 1.5 ? 1 : raw / magnitude < 3.5 ? 2 : 5) * magnitude;
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
  const double first_x = std::ceil((cx - span / 2) / step) * step;
  const double first_y = std::ceil((cy - span / 2) / step) * step;
  const Frame f{cx - span / 2, cx + span / 2, cy - span / 2, cy + span / 2, 52, 10, 300, 300};
  std::string out = svg_open(364, 350, "容差样本白点（CIE 1931 xy，放大）");
  out += fmt::format(
      R"svg(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" stroke="#444"/>)svg",
      f.left, f.top, f.width, f.height);
  for (double v = first_x; v <= f.x1; v += step) {
    out += fmt::format(
        R"svg(<line x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="#ddd"/><text x="{0:.1f}" y="{3:.1f}" text-anchor="middle">{4:.{5}f}</text>)svg",
        f.px(v), f.top, f.top + f.height, f.top + f.height + 14, v, decimals);
  }
  for (double v = first_y; v <= f.y1; v += step) {
    out += fmt::format(
        R"svg(<line x1="{0:.1f}" y1="{1:.1f}" x2="{2:.1f}" y2="{1:.1f}" stroke="#ddd"/><text x="{3:.1f}" y="{4:.1f}" text-anchor="end">{5:.{6}f}</text>)svg",
        f.left, f.py(v), f.left + f.width, f.left - 4, f.py(v) + 4, v, decimals);
  }
  out += fmt::format(
      R"svg(<text x="{:.1f}" y="{:.1f}" text-anchor="middle">x</text><text x="{:.1f}" y="{:.1f}">y</text>)svg",
      f.left + f.width / 2, f.top + f.height + 30, 4.0, f.top + f.height / 2);
  if (circle) {
    std::vector<std::array<double, 2>> line;
    for (const Xy& point : outline) line.push_back({point.x, point.y});
    out += fmt::format(
        R"svg(<polygon fill="none" stroke="#2ca02c" stroke-width="1.5" points="{}"><title>{}</title></polygon>)svg",
        points(f, line), target_circle_title(target, Diagram::xy));
  } else {
    out += fmt::format(
        R"svg(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" stroke="#2ca02c" stroke-width="1.5"><title>目标 ± 容差</title></rect>)svg",
        f.px(target.x - target.tolerance), f.py(target.y + target.tolerance),
        f.px(target.x + target.tolerance) - f.px(target.x - target.tolerance),
        f.py(target.y - target.tolerance) - f.py(target.y + target.tolerance));
  }
  for (const Xy& white : page.tolerance->whites) {
    out += fmt::format(
        R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="1.6" fill="#d62728" fill-opacity="0.45"/>)svg",
        f.px(white.x), f.py(white.y));
  }
  if (!page.tolerance->whites.empty()) {
    const Xy& nominal = page.tolerance->whites.front();
    out += fmt::format(
        R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="4" fill="none" stroke="#111" stroke-width="1.5"><title>标称设计</title></circle>)svg",
        f.px(nominal.x), f.py(nominal.y));
  }
  out += "</svg>";
  return out;
}

}  // namespace spectrum_report
