/*
 * Turns a Plot into one SVG string by appending text from back to front. svg fixes the plot area
 * first, leaving room for labels, ticks and, when an item has a name, the legend; the resulting
 * Mapping then converts data points to pixels for the grid and for item_svg. Items are drawn
 * inside a clip group, so they end at the frame, while the frame, axis labels and legend follow it
 * unclipped. Colours pass through channels, hex and paint, which split the packed value into an
 * RGB hex string and a separate opacity.
 */
#include "app/plot_svg.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "spectrum_text/format.hpp"
#include "spectrum_text/markup.hpp"

namespace lumora::app::plot {
namespace {

// Picture layout, pixels; the text is 12 px.
constexpr double font_px = 12.0;
constexpr double margin_px = 8.0;
// Grid lines run this far past the frame and so double as tick marks; the tick labels are placed
// from the same length.
constexpr double tick_px = 4.0;
constexpr double legend_line_px = 17.0;
constexpr double legend_swatch_px = 14.0;
// Reserved, not measured from the names: a row's text starts 20 px in (swatch 14, gap 6), which
// leaves 76 px for it.
constexpr double legend_width_px = 96.0;
constexpr std::string_view grid_colour = "#e4e4e4";
constexpr std::string_view frame_colour = "#6e6e6e";
constexpr std::string_view text_colour = "#282828";

using spectrum_text::fixed;

std::string num(double v) { return fixed(v, 2); }

using spectrum_text::markup_escaped;

struct Rgba {
  int r, g, b, a;
};

// The shifts come from Dear ImGui's own macros, so the split stays right whichever byte order
// ImU32 is packed in.
Rgba channels(ImU32 c) {
  return {static_cast<int>((c >> IM_COL32_R_SHIFT) & 0xFF),
          static_cast<int>((c >> IM_COL32_G_SHIFT) & 0xFF),
          static_cast<int>((c >> IM_COL32_B_SHIFT) & 0xFF),
          static_cast<int>((c >> IM_COL32_A_SHIFT) & 0xFF)};
}

// Two hex digits per channel, high nibble first: 175 is 0xAF and gives "af". Alpha is dropped
// here; paint writes it as an opacity.
std::string hex(const Rgba& c) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (const int v : {c.r, c.g, c.b}) {
    out += digits[(v >> 4) & 0xF];
    out += digits[v & 0xF];
  }
  return out;
}

// ` fill="#rrggbb"` with its opacity when not opaque; `what` is "fill" or "stroke".
std::string paint(std::string_view what, ImU32 colour) {
  const Rgba c = channels(colour);
  std::string out = " " + std::string(what) + "=\"" + hex(c) + "\"";
  // SVG takes opacity as a fraction, so an alpha of 128 becomes 128 / 255 = 0.502.
  if (c.a < 255) out += " " + std::string(what) + "-opacity=\"" + fixed(c.a / 255.0, 3) + "\"";
  return out;
}

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Writes "x,y x,y ..." in pixels. It does not test the points: callers must pass finite ones,
// since a NaN or infinity is not a valid SVG number.
std::string points_attribute(const Mapping& map, const std::vector<Point>& points) {
  std::string out;
  for (const Point& p : points) {
    const ImVec2 q = map(p);
    if (!out.empty()) out += ' ';
    out += num(q.x) + "," + num(q.y);
  }
  return out;
}

std::string marker_svg(ImVec2 c, const Item& item) {
  const double r = item.radius;
  const std::string edge = " stroke=\"#1e1e1e\"";
  switch (item.shape) {
    case Shape::circle:
      return "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) + "\"" +
             paint("fill", item.colour) + "/>\n";
    case Shape::ring:
      // A ring is opaque white inside, so it hides what was drawn beneath it; the item's colour
      // goes to the 2 px outline instead of the fill.
      return "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) +
             "\" fill=\"#ffffff\"" + paint("stroke", item.colour) + " stroke-width=\"2\"/>\n";
    case Shape::square:
      return "<rect x=\"" + num(c.x - r) + "\" y=\"" + num(c.y - r) + "\" width=\"" + num(2 * r) +
             "\" height=\"" + num(2 * r) + "\"" + paint("fill", item.colour) + edge + "/>\n";
    case Shape::diamond: {
      // Half a diagonal. With r = 4 it is 5.2, so the diamond covers about 54 px² against the
      // circle's 50 and looks about as large.
      const double d = r * 1.3;
      return "<polygon points=\"" + num(c.x) + "," + num(c.y - d) + " " + num(c.x + d) + "," +
             num(c.y) + " " + num(c.x) + "," + num(c.y + d) + " " + num(c.x - d) + "," + num(c.y) +
             "\"" + paint("fill", item.colour) + edge + "/>\n";
    }
  }
  return {};
}

// Integer division rounds down: 255, 255 and 0 give 170. A sum is at most 765, so the result stays
// within 0–255.
ImU32 mean_colour(ImU32 a, ImU32 b, ImU32 c) {
  const Rgba x = channels(a), y = channels(b), z = channels(c);
  return IM_COL32((x.r + y.r + z.r) / 3, (x.g + y.g + z.g) / 3, (x.b + y.b + z.b) / 3,
                  (x.a + y.a + z.a) / 3);
}

std::string fan_svg(const Mapping& map, const Item& item) {
  // Point 0 is the centre and the others are the rim, with one colour per point; the indexing
  // below relies on both sizes being equal.
  if (item.points.size() < 3 || item.colours.size() != item.points.size()) return {};
  if (!std::all_of(item.points.begin(), item.points.end(), finite)) return {};
  const std::vector<Point> rim(item.points.begin() + 1, item.points.end());
  // Only the rim is compared. The centre's colour is ignored, so a flat fan takes the rim colour
  // throughout.
  const bool flat = std::all_of(item.colours.begin() + 1, item.colours.end(),
                                [&](ImU32 c) { return c == item.colours[1]; });
  if (flat) {
    return "<polygon points=\"" + points_attribute(map, rim) + "\"" +
           paint("fill", item.colours[1]) + "/>\n";
  }
  std::string out;
  for (std::size_t i = 1; i < item.points.size(); ++i) {
    // The last rim point joins back to the first, not to the centre: with 5 points the triangles
    // are 0-1-2, 0-2-3, 0-3-4 and 0-4-1.
    const std::size_t j = i + 1 == item.points.size() ? 1 : i + 1;
    out += "<polygon points=\"" +
           points_attribute(map, {item.points[0], item.points[i], item.points[j]}) + "\"" +
           paint("fill", mean_colour(item.colours[0], item.colours[i], item.colours[j])) + "/>\n";
  }
  return out;
}

std::string item_svg(const Mapping& map, const Item& item) {
  switch (item.kind) {
    case Item::Kind::line: {
      std::string out;
      std::vector<Point> run;
      // Ends the current stretch of finite points. A non-finite point therefore breaks the line:
      // A, B, NaN, C, D, E gives one polyline of two points and one of three.
      auto flush = [&] {
        if (run.size() >= 2) {
          out += "<polyline points=\"" + points_attribute(map, run) + "\" fill=\"none\"" +
                 paint("stroke", item.colour) + " stroke-width=\"" + num(item.width) +
                 "\" stroke-linejoin=\"round\"/>\n";
        }
        // Cleared even when the run was too short to draw, or a lone point would be joined to the
        // next stretch across the gap.
        run.clear();
      };
      for (const Point& p : item.points) {
        if (finite(p)) {
          run.push_back(p);
        } else {
          flush();
        }
      }
      // The last stretch has no gap after it to trigger the flush.
      flush();
      return out;
    }
    case Item::Kind::polygon:
      // Unlike a line, a polygon is dropped whole for one bad point, since leaving the point out
      // would change its shape.
      if (!std::all_of(item.points.begin(), item.points.end(), finite)) return {};
      // "none" has to be written out: the root element sets a fill for the text, and a polygon
      // without its own would inherit that dark colour.
      return "<polygon points=\"" + points_attribute(map, item.points) + "\"" +
             (item.fill ? paint("fill", *item.fill) : std::string(" fill=\"none\"")) +
             paint("stroke", item.colour) + " stroke-width=\"" + num(item.width) + "\"/>\n";
    case Item::Kind::marker: {
      // A marker uses just its first point.
      if (item.points.empty() || !finite(item.points.front())) return {};
      const ImVec2 c = map(item.points.front());
      std::string out = marker_svg(c, item);
      if (!item.annotation.empty()) {
        // Up and to the right of the symbol, clear of its radius by 2 px. The text is escaped
        // because a raw & or < would make the document malformed.
        out += "<text x=\"" + num(c.x + item.radius + 2) + "\" y=\"" + num(c.y - item.radius) +
               "\">" + markup_escaped(item.annotation) + "</text>\n";
      }
      return out;
    }
    case Item::Kind::fan:
      return fan_svg(map, item);
  }
  return {};
}

std::string legend_svg(const Plot& plot, double x, double y) {
  std::string out;
  for (const Item& item : plot.items) {
    // An unnamed item takes no row, as y advances only at the end of the loop body.
    if (item.name.empty()) continue;
    const double mid = y + legend_line_px * 0.5;
    const double right = x + legend_swatch_px;
    switch (item.kind) {
      case Item::Kind::line:
        out += "<line x1=\"" + num(x) + "\" y1=\"" + num(mid) + "\" x2=\"" + num(right) +
               "\" y2=\"" + num(mid) + "\"" + paint("stroke", item.colour) + " stroke-width=\"" +
               num(std::max(item.width, 1.5f)) + "\"/>\n";
        break;
      case Item::Kind::polygon:
      case Item::Kind::fan: {
        // A fan is represented by its first rim colour. A polygon without a fill gets white at
        // zero alpha, so just its outline shows.
        const ImU32 fill = item.kind == Item::Kind::fan && item.colours.size() > 1
                               ? item.colours[1]
                               : item.fill.value_or(IM_COL32(255, 255, 255, 0));
        out += "<rect x=\"" + num(x) + "\" y=\"" + num(y + 2) + "\" width=\"" +
               num(legend_swatch_px) + "\" height=\"" + num(legend_line_px - 4) + "\"" +
               paint("fill", fill) + " stroke=\"" +
               (item.kind == Item::Kind::fan ? std::string(frame_colour)
                                             : hex(channels(item.colour))) +
               "\"/>\n";
        break;
      }
      case Item::Kind::marker: {
        Item swatch = item;
        // A copy is resized so that tiny or huge markers stay legible in the swatch: at the upper
        // limit of 5 a diamond reaches 6.5 px, within the 7 px half-width.
        swatch.radius = std::clamp(item.radius, 4.0f, 5.0f);
        out += marker_svg(
            ImVec2(static_cast<float>(x + legend_swatch_px * 0.5), static_cast<float>(mid)),
            swatch);
        break;
      }
    }
    out += "<text x=\"" + num(right + 6) + "\" y=\"" + num(mid + font_px * 0.35) + "\">" +
           markup_escaped(item.name) + "</text>\n";
    y += legend_line_px;
  }
  return out;
}

}  // namespace

std::string svg(const Plot& plot, double width, double height) {
  // Must agree with the skip in legend_svg: one named item is enough to reserve the room.
  const bool has_legend = std::any_of(plot.items.begin(), plot.items.end(),
                                      [](const Item& item) { return !item.name.empty(); });
  const double legend_room = has_legend ? legend_width_px + margin_px : 0.0;
  // 8 + 18 + 40 = 66 px. For a 640 × 480 picture with a legend the area is x 66–528 and y 8–436.
  const double left = margin_px + font_px * 1.5 + 40.0;  // the y label and tick labels
  const ImVec2 area_min(static_cast<float>(left), static_cast<float>(margin_px));
  const ImVec2 area_max(static_cast<float>(width - margin_px - legend_room),
                        static_cast<float>(height - margin_px - font_px * 3));
  Mapping map = fit(auto_view(plot), area_min, area_max, false);
  if (plot.equal_scale) {
    // The area takes the data's shape, as the window draws it, so a unit is as long in x as in y.
    const Bounds base = auto_view(plot);
    // Pixels per data unit, the smaller of the two so that both extents fit. In a 462 × 428 area,
    // data of 0.8 × 0.9 allows 577.5 and 475.6; 475.6 wins and the area shrinks to about 380 ×
    // 428. The view must have non-zero extents.
    const double scale = std::min((area_max.x - area_min.x) / (base.x_max - base.x_min),
                                  (area_max.y - area_min.y) / (base.y_max - base.y_min));
    map = fit(base, area_min,
              ImVec2(static_cast<float>(area_min.x + (base.x_max - base.x_min) * scale),
                     static_cast<float>(area_min.y + (base.y_max - base.y_min) * scale)),
              true);
  }
  const Bounds& shown = map.view;
  // Copies of the final area, to be taken after map is settled; everything below is placed from
  // them.
  const double x0 = map.min.x, x1 = map.max.x, y0 = map.min.y, y1 = map.max.y;

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(width, 0) + "\" height=\"" +
         fixed(height, 0) + "\" viewBox=\"0 0 " + fixed(width, 0) + " " + fixed(height, 0) +
         "\" font-family=\"sans-serif\" font-size=\"" + fixed(font_px, 0) + "\" fill=\"" +
         std::string(text_colour) + "\">\n";
  out += "<defs><clipPath id=\"plot-area\"><rect x=\"" + num(x0) + "\" y=\"" + num(y0) +
         "\" width=\"" + num(x1 - x0) + "\" height=\"" + num(y1 - y0) + "\"/></clipPath></defs>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // About one tick per 70 px across and one per 36 px down, but at least two: 462 px asks for 6.
  const int x_target = std::max(2, static_cast<int>((x1 - x0) / 70.0));
  const int y_target = std::max(2, static_cast<int>((y1 - y0) / 36.0));
  const Ticks x_ticks = nice_ticks(shown.x_min, shown.x_max, x_target);
  const Ticks y_ticks = nice_ticks(shown.y_min, shown.y_max, y_target);
  for (const double v : x_ticks.values) {
    // Only x is used; any y in the view would do.
    const double x = map(Point{v, shown.y_min}).x;
    out += "<line x1=\"" + num(x) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x) + "\" y2=\"" +
           num(y1 + tick_px) + "\" stroke=\"" + std::string(grid_colour) + "\"/>\n";
    out += "<text x=\"" + num(x) + "\" y=\"" + num(y1 + tick_px + font_px) +
           "\" text-anchor=\"middle\">" + fixed(v, x_ticks.decimals) + "</text>\n";
  }
  for (const double v : y_ticks.values) {
    const double y = map(Point{shown.x_min, v}).y;
    out += "<line x1=\"" + num(x0 - tick_px) + "\" y1=\"" + num(y) + "\" x2=\"" + num(x1) +
           "\" y2=\"" + num(y) + "\" stroke=\"" + std::string(grid_colour) + "\"/>\n";
    out += "<text x=\"" + num(x0 - tick_px - 2) + "\" y=\"" + num(y + font_px * 0.35) +
           "\" text-anchor=\"end\">" + fixed(v, y_ticks.decimals) + "</text>\n";
  }
  out += "<g clip-path=\"url(#plot-area)\">\n";
  // Drawn in list order, so later items cover earlier ones.
  for (const Item& item : plot.items) out += item_svg(map, item);
  out += "</g>\n";
  // Drawn after the items, so the frame stays visible over fills that reach the edge.
  out += "<rect x=\"" + num(x0) + "\" y=\"" + num(y0) + "\" width=\"" + num(x1 - x0) +
         "\" height=\"" + num(y1 - y0) + "\" fill=\"none\" stroke=\"" + std::string(frame_colour) +
         "\"/>\n";
  out += "<text x=\"" + num((x0 + x1) * 0.5) + "\" y=\"" + num(y1 + tick_px + font_px * 2.4) +
         "\" text-anchor=\"middle\">" + markup_escaped(plot.x_label) + "</text>\n";
  const double label_x = margin_px + font_px;
  const double label_y = (y0 + y1) * 0.5;
  // Turned about its own anchor point, so it stays centred on the axis and reads upwards.
  out += "<text x=\"" + num(label_x) + "\" y=\"" + num(label_y) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 " + num(label_x) + " " + num(label_y) +
         ")\">" + markup_escaped(plot.y_label) + "</text>\n";
  // Placed from x1, not from the picture's edge, so the legend stays beside the area when equal
  // scaling has narrowed it.
  if (has_legend) out += legend_svg(plot, x1 + margin_px * 2, y0);
  out += "</svg>\n";
  return out;
}

}  // namespace lumora::app::plot
