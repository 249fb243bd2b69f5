#include "app/plot.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/fonts.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app::plot {
namespace {

constexpr float padding = 6.0f;  // around the plot area and the legend
constexpr float tick_length = 4.0f;
constexpr float legend_swatch = 14.0f;  // width of a legend entry's sample
constexpr ImU32 frame_fill = IM_COL32(255, 255, 255, 255);
constexpr ImU32 frame_border = IM_COL32(110, 110, 110, 255);
constexpr ImU32 grid_colour = IM_COL32(0, 0, 0, 28);
constexpr ImU32 axis_text = IM_COL32(40, 40, 40, 255);
constexpr ImU32 legend_fill = IM_COL32(255, 255, 255, 225);

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Colours through the style, so a dimmed panel (style alpha) dims its plots too.
ImU32 styled(ImU32 colour) { return ImGui::GetColorU32(colour); }

// Text turned a quarter turn anticlockwise, centred on `centre`: the glyph quads are written as
// usual and their vertices rotated in place.
void vertical_text(ImDrawList& draw, ImVec2 centre, ImU32 colour, const std::string& text) {
  colour = styled(colour);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const ImVec2 origin(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f);
  const ImVec2 clip_min = draw.GetClipRectMin();
  const ImVec2 clip_max = draw.GetClipRectMax();
  // Written horizontally first, the text may reach beyond the window sideways.
  draw.PushClipRect(ImVec2(clip_min.x - size.x, clip_min.y),
                    ImVec2(clip_max.x + size.x, clip_max.y), false);
  const int first = draw.VtxBuffer.Size;
  draw.AddText(origin, colour, text.c_str());
  for (int i = first; i < draw.VtxBuffer.Size; ++i) {
    ImVec2& pos = draw.VtxBuffer[i].pos;
    const float dx = pos.x - centre.x;
    const float dy = pos.y - centre.y;
    pos = ImVec2(centre.x + dy, centre.y - dx);
  }
  draw.PopClipRect();
}

std::vector<std::pair<double, std::string>> tick_labels(const Ticks& ticks) {
  std::vector<std::pair<double, std::string>> labels;
  for (const double v : ticks.values)
    labels.emplace_back(v, spectrum_text::fixed(v, ticks.decimals));
  return labels;
}

// A marker's shape around `centre`; rings and filled shapes get a dark edge so a light colour
// still shows on the white plot.
void draw_marker(ImDrawList& draw, ImVec2 centre, float radius, ImU32 colour, Shape shape) {
  const ImU32 edge = styled(IM_COL32(30, 30, 30, 255));
  const ImU32 fill = styled(colour);
  switch (shape) {
    case Shape::circle:
      draw.AddCircleFilled(centre, radius, fill);
      break;
    case Shape::ring:
      draw.AddCircleFilled(centre, radius, styled(IM_COL32(255, 255, 255, 255)));
      draw.AddCircle(centre, radius, fill, 0, 2.0f);
      break;
    case Shape::square: {
      const ImVec2 min(centre.x - radius, centre.y - radius);
      const ImVec2 max(centre.x + radius, centre.y + radius);
      draw.AddRectFilled(min, max, fill);
      draw.AddRect(min, max, edge);
      break;
    }
    case Shape::diamond: {
      const float r = radius * 1.3f;
      const ImVec2 top(centre.x, centre.y - r), right(centre.x + r, centre.y);
      const ImVec2 bottom(centre.x, centre.y + r), left(centre.x - r, centre.y);
      draw.AddQuadFilled(top, right, bottom, left, fill);
      draw.AddQuad(top, right, bottom, left, edge);
      break;
    }
  }
}

void draw_fan(ImDrawList& draw, const Item& item, const Mapping& map) {
  if (item.points.size() < 3 || item.colours.size() != item.points.size()) return;
  if (!std::all_of(item.points.begin(), item.points.end(), finite)) return;
  const std::size_t rim = item.points.size() - 1;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const int vertices = static_cast<int>(rim * 3);
  draw.PrimReserve(vertices, vertices);
  for (std::size_t i = 1; i <= rim; ++i) {
    const std::size_t j = i == rim ? 1 : i + 1;
    draw.PrimVtx(map(item.points[0]), uv, styled(item.colours[0]));
    draw.PrimVtx(map(item.points[i]), uv, styled(item.colours[i]));
    draw.PrimVtx(map(item.points[j]), uv, styled(item.colours[j]));
  }
}

void draw_item(ImDrawList& draw, const Item& item, const Mapping& map) {
  switch (item.kind) {
    case Item::Kind::line: {
      // A non-finite point breaks the line.
      std::vector<ImVec2> run;
      auto flush = [&] {
        if (run.size() >= 2) {
          draw.AddPolyline(run.data(), static_cast<int>(run.size()), styled(item.colour),
                           ImDrawFlags_None, item.width);
        }
        run.clear();
      };
      for (const Point& p : item.points) {
        if (finite(p)) {
          run.push_back(map(p));
        } else {
          flush();
        }
      }
      flush();
      break;
    }
    case Item::Kind::polygon: {
      if (!std::all_of(item.points.begin(), item.points.end(), finite)) break;
      std::vector<ImVec2> corners;
      for (const Point& p : item.points) corners.push_back(map(p));
      const int n = static_cast<int>(corners.size());
      if (item.fill) draw.AddConvexPolyFilled(corners.data(), n, styled(*item.fill));
      draw.AddPolyline(corners.data(), n, styled(item.colour), ImDrawFlags_Closed, item.width);
      break;
    }
    case Item::Kind::marker:
      if (!item.points.empty() && finite(item.points.front())) {
        const ImVec2 at = map(item.points.front());
        draw_marker(draw, at, item.radius, item.colour, item.shape);
      }
      break;
    case Item::Kind::fan:
      draw_fan(draw, item, map);
      break;
  }
}

bool in_legend(const Item& item) { return !item.name.empty(); }

std::size_t legend_count(const Plot& plot) {
  return static_cast<std::size_t>(std::count_if(plot.items.begin(), plot.items.end(), in_legend));
}

ImVec2 legend_size(const Plot& plot) {
  float widest = 0;
  for (const Item& item : plot.items) {
    if (in_legend(item)) widest = std::max(widest, ImGui::CalcTextSize(item.name.c_str()).x);
  }
  return ImVec2(padding * 3 + legend_swatch + widest,
                padding * 2 + ImGui::GetTextLineHeight() * static_cast<float>(legend_count(plot)));
}

// The legend sits beside the plot area, to its right, so it never hides an item.
void draw_legend(ImDrawList& draw, const Plot& plot, ImVec2 top_left) {
  if (legend_count(plot) == 0) return;
  const float line_height = ImGui::GetTextLineHeight();
  const ImVec2 min = top_left;
  const ImVec2 size = legend_size(plot);
  const ImVec2 max(min.x + size.x, min.y + size.y);
  draw.AddRectFilled(min, max, styled(legend_fill));
  draw.AddRect(min, max, styled(frame_border));
  float y = min.y + padding;
  for (const Item& item : plot.items) {
    if (!in_legend(item)) continue;
    const ImVec2 swatch_min(min.x + padding, y + 2.0f);
    const ImVec2 swatch_max(swatch_min.x + legend_swatch, y + line_height - 2.0f);
    const float mid_y = (swatch_min.y + swatch_max.y) * 0.5f;
    switch (item.kind) {
      case Item::Kind::line:
        draw.AddLine(ImVec2(swatch_min.x, mid_y), ImVec2(swatch_max.x, mid_y), styled(item.colour),
                     std::max(item.width, 1.5f));
        break;
      case Item::Kind::polygon:
        if (item.fill) draw.AddRectFilled(swatch_min, swatch_max, styled(*item.fill));
        draw.AddRect(swatch_min, swatch_max, styled(item.colour), 0.0f, ImDrawFlags_None,
                     std::max(item.width, 1.5f));
        break;
      case Item::Kind::marker:
        // At least 4 points, so a small marker still shows its shape and colour.
        draw_marker(draw, ImVec2((swatch_min.x + swatch_max.x) * 0.5f, mid_y),
                    std::clamp(item.radius, 4.0f, line_height * 0.3f), item.colour, item.shape);
        break;
      case Item::Kind::fan:
        // A named fan is a shaded region: its swatch takes the rim's colour.
        if (item.colours.size() > 1) {
          draw.AddRectFilled(swatch_min, swatch_max, styled(item.colours[1]));
          draw.AddRect(swatch_min, swatch_max, styled(frame_border));
        }
        break;
    }
    draw.AddText(ImVec2(swatch_max.x + padding, y), styled(axis_text), item.name.c_str());
    y += line_height;
  }
}

struct Layout {
  Mapping map;
  ImVec2 legend_at;
};

Layout automatic_layout(const Plot& plot, ImVec2 origin, ImVec2 size);

// The plot area comes from the automatic view, so zooming and panning never move it; the user's
// view is then mapped onto that area.
Layout compute_layout(const Plot& plot, const View& view, ImVec2 origin, ImVec2 size) {
  Layout layout = automatic_layout(plot, origin, size);
  if (view.zoomed) {
    layout.map = fit(*view.zoomed, layout.map.min, layout.map.max, plot.equal_scale);
  }
  return layout;
}

Layout automatic_layout(const Plot& plot, ImVec2 origin, ImVec2 size) {
  const Bounds base = auto_view(plot);
  const float line_height = ImGui::GetTextLineHeight();
  const bool beside = plot.legend == Plot::Legend::beside && legend_count(plot) > 0;
  const ImVec2 legend = legend_count(plot) == 0 ? ImVec2(0, 0) : legend_size(plot);
  const float legend_width = beside ? legend.x + padding * 2 : 0.0f;
  // Room on the right for the legend and for half of the last x tick label.
  const ImVec2 area_max(origin.x + size.x - legend_width - line_height * 1.5f,
                        origin.y + size.y - padding * 2 - line_height * 2);
  // The y tick labels of the unwidened view decide the left margin.
  const int y_target = std::max(2, static_cast<int>((area_max.y - origin.y) / 36.0f));
  float y_label_width = 0;
  for (const auto& [v, text] : tick_labels(nice_ticks(base.y_min, base.y_max, y_target))) {
    y_label_width = std::max(y_label_width, ImGui::CalcTextSize(text.c_str()).x);
  }
  const ImVec2 area_min(origin.x + padding * 2 + line_height + y_label_width + tick_length,
                        origin.y + padding);
  if (plot.equal_scale) {
    // One unit as long in x as in y: the area takes the data's shape (at the largest scale that
    // fits) rather than widening the view past them, so a wide window shows the locus, not x up
    // to 1.6. The legend goes beside it, in the room on its right when there is enough.
    const ImVec2 wide_max(area_max.x + legend_width, area_max.y);
    const double dx = base.x_max - base.x_min;
    const double dy = base.y_max - base.y_min;
    double scale = std::min((wide_max.x - area_min.x) / dx, (wide_max.y - area_min.y) / dy);
    if (beside && (wide_max.x - area_min.x) - dx * scale < legend_width) {
      scale = std::min((area_max.x - area_min.x) / dx, (area_max.y - area_min.y) / dy);
    }
    const ImVec2 data_max(static_cast<float>(area_min.x + dx * scale),
                          static_cast<float>(area_min.y + dy * scale));
    const Mapping map = fit(base, area_min, data_max, true);
    ImVec2 legend_at(map.max.x + padding * 2, map.min.y);
    if (plot.legend == Plot::Legend::top_right) {
      legend_at = ImVec2(map.max.x - padding - legend.x, map.min.y + padding);
    } else if (plot.legend == Plot::Legend::bottom_right) {
      legend_at = ImVec2(map.max.x - padding - legend.x, map.max.y - padding - legend.y);
    }
    return {map, legend_at};
  }
  const Mapping map = fit(base, area_min, area_max, plot.equal_scale);
  ImVec2 legend_at(origin.x + size.x - legend_width + padding, area_min.y);
  if (plot.legend == Plot::Legend::top_right) {
    legend_at = ImVec2(map.max.x - padding - legend.x, map.min.y + padding);
  } else if (plot.legend == Plot::Legend::bottom_right) {
    legend_at = ImVec2(map.max.x - padding - legend.x, map.max.y - padding - legend.y);
  }
  return {map, legend_at};
}

bool contains(const Mapping& map, ImVec2 p) {
  return p.x >= map.min.x && p.x <= map.max.x && p.y >= map.min.y && p.y <= map.max.y;
}

// Wheel, drag and double click on the plot change the view kept in `view`.
void interact(const Plot& plot, View& view, Layout& layout, ImVec2 origin, ImVec2 size) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool hovered = ImGui::IsItemHovered();
  bool changed = false;
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    view.zoomed.reset();
    changed = true;
  } else if (hovered && io.MouseWheel != 0.0f && contains(layout.map, io.MousePos)) {
    view.zoomed = zoom(layout.map.view, layout.map.inverse(io.MousePos),
                       std::pow(0.85, static_cast<double>(io.MouseWheel)));
    changed = true;
  } else if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
             (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
    const double dx = -io.MouseDelta.x / layout.map.scale_x();
    const double dy = io.MouseDelta.y / layout.map.scale_y();
    const Bounds& v = layout.map.view;
    view.zoomed = Bounds{v.x_min + dx, v.x_max + dx, v.y_min + dy, v.y_max + dy};
    changed = true;
  }
  if (changed) layout = compute_layout(plot, view, origin, size);
}

}  // namespace

void Plot::line(std::string name, std::vector<Point> points, ImU32 colour, float width) {
  Item item;
  item.kind = Item::Kind::line;
  item.name = std::move(name);
  item.points = std::move(points);
  item.colour = colour;
  item.width = width;
  items.push_back(std::move(item));
}

void Plot::polygon(std::string name, std::vector<Point> corners, ImU32 outline, float width,
                   std::optional<ImU32> fill) {
  Item item;
  item.kind = Item::Kind::polygon;
  item.name = std::move(name);
  item.points = std::move(corners);
  item.colour = outline;
  item.fill = fill;
  item.width = width;
  items.push_back(std::move(item));
}

void Plot::marker(std::string name, Point centre, float radius, ImU32 colour, Shape shape,
                  std::string annotation) {
  Item item;
  item.kind = Item::Kind::marker;
  item.name = std::move(name);
  item.points = {centre};
  item.colour = colour;
  item.radius = radius;
  item.shape = shape;
  item.annotation = std::move(annotation);
  items.push_back(std::move(item));
}

void Plot::fan(Point centre, ImU32 centre_colour, std::vector<Point> rim,
               std::vector<ImU32> colours) {
  Item item;
  item.kind = Item::Kind::fan;
  item.points.reserve(rim.size() + 1);
  item.points.push_back(centre);
  item.points.insert(item.points.end(), rim.begin(), rim.end());
  item.colours.reserve(colours.size() + 1);
  item.colours.push_back(centre_colour);
  item.colours.insert(item.colours.end(), colours.begin(), colours.end());
  items.push_back(std::move(item));
}

Bounds auto_view(const Plot& plot) {
  Bounds view = plot.fixed;
  for (const Item& item : plot.items) {
    // The background fan follows the locus, which the fixed rectangle already holds.
    if (item.kind == Item::Kind::fan) continue;
    for (const Point& p : item.points) {
      if (!finite(p)) continue;
      view.x_min = std::min(view.x_min, p.x);
      view.x_max = std::max(view.x_max, p.x);
      view.y_min = std::min(view.y_min, p.y);
      view.y_max = std::max(view.y_max, p.y);
    }
  }
  return view;
}

double Mapping::scale_x() const { return (max.x - min.x) / (view.x_max - view.x_min); }
double Mapping::scale_y() const { return (max.y - min.y) / (view.y_max - view.y_min); }

ImVec2 Mapping::operator()(const Point& p) const {
  return ImVec2(static_cast<float>(min.x + (p.x - view.x_min) * scale_x()),
                static_cast<float>(max.y - (p.y - view.y_min) * scale_y()));
}

Point Mapping::inverse(ImVec2 screen) const {
  return {view.x_min + (screen.x - min.x) / scale_x(), view.y_min + (max.y - screen.y) / scale_y()};
}

Mapping fit(const Bounds& view, ImVec2 min, ImVec2 max, bool equal_scale) {
  Mapping map{view, min, max};
  const double width = std::max(1.0f, max.x - min.x);
  const double height = std::max(1.0f, max.y - min.y);
  map.max = ImVec2(static_cast<float>(min.x + width), static_cast<float>(min.y + height));
  if (!equal_scale) return map;
  const double scale =
      std::min(width / (view.x_max - view.x_min), height / (view.y_max - view.y_min));
  const double half_x = width / scale * 0.5;
  const double half_y = height / scale * 0.5;
  const double cx = (view.x_min + view.x_max) * 0.5;
  const double cy = (view.y_min + view.y_max) * 0.5;
  map.view = {cx - half_x, cx + half_x, cy - half_y, cy + half_y};
  return map;
}

Bounds zoom(const Bounds& view, Point about, double factor) {
  return {about.x + (view.x_min - about.x) * factor, about.x + (view.x_max - about.x) * factor,
          about.y + (view.y_min - about.y) * factor, about.y + (view.y_max - about.y) * factor};
}

Ticks nice_ticks(double lo, double hi, int target) {
  Ticks ticks;
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span) || target < 1) return ticks;
  const double raw = span / target;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  const double step = (norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0) * magnitude;
  // Multiples of the step, counted in whole steps so that no error accumulates.
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  for (double k = first; k <= last; k += 1.0) {
    const double v = k * step;
    ticks.values.push_back(v == 0.0 ? 0.0 : v);
  }
  ticks.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  return ticks;
}

std::vector<Annotation> place_annotations(const Plot& plot, const Mapping& map) {
  struct Box {
    ImVec2 min, max;
  };
  auto overlaps = [](const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  // Every marker is in the way, as large as its shape is drawn (a diamond reaches 1.3 radii).
  std::vector<Box> taken;
  for (const Item& item : plot.items) {
    if (item.kind != Item::Kind::marker || item.points.empty() || !finite(item.points.front())) {
      continue;
    }
    const ImVec2 c = map(item.points.front());
    const float r = item.radius * 1.3f + 1.0f;
    taken.push_back({ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r)});
  }
  std::vector<Annotation> placed;
  for (std::size_t i = 0; i < plot.items.size(); ++i) {
    const Item& item = plot.items[i];
    if (item.kind != Item::Kind::marker || item.annotation.empty() || item.points.empty() ||
        !finite(item.points.front())) {
      continue;
    }
    const ImVec2 c = map(item.points.front());
    const ImVec2 size = ImGui::CalcTextSize(item.annotation.c_str());
    // Beyond the marker's own box, so that every place leaves the marker itself visible.
    const float r = item.radius * 1.3f + 2.0f;
    const float right = c.x + r;
    const float left = c.x - r - size.x;
    const float up = c.y - r - size.y * 0.8f;
    const float down = c.y + r - size.y * 0.2f;
    const std::array<ImVec2, 8> corners{{{right, up},
                                         {left, up},
                                         {right, down},
                                         {left, down},
                                         {right + 1.0f, c.y - size.y * 0.5f},
                                         {left - 1.0f, c.y - size.y * 0.5f},
                                         {c.x - size.x * 0.5f, c.y - r - size.y},
                                         {c.x - size.x * 0.5f, c.y + r}}};
    Box chosen{corners[0], ImVec2(corners[0].x + size.x, corners[0].y + size.y)};
    for (const ImVec2& corner : corners) {
      const Box box{corner, ImVec2(corner.x + size.x, corner.y + size.y)};
      if (std::none_of(taken.begin(), taken.end(),
                       [&](const Box& other) { return overlaps(box, other); })) {
        chosen = box;
        break;
      }
    }
    taken.push_back(chosen);
    placed.push_back({i, chosen.min, chosen.max});
  }
  return placed;
}

Mapping layout(const Plot& plot, const View& view, ImVec2 origin, ImVec2 size) {
  return compute_layout(plot, view, origin, size).map;
}

std::optional<Point> draw(const Plot& plot, View& view) {
  ImGui::PushID(plot.id.c_str());
  note_text(plot.x_label);
  note_text(plot.y_label);
  for (const Item& item : plot.items) {
    note_text(item.name);
    note_text(item.annotation);
  }

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 100.0f), plot.height);
  ImGui::InvisibleButton("##area", size);
  view.frame_min = origin;
  view.frame_max = ImVec2(origin.x + size.x, origin.y + size.y);
  if (!ImGui::IsItemVisible()) {
    ImGui::PopID();
    return std::nullopt;
  }
  // The wheel zooms the plot instead of scrolling the window around it.
  if (ImGui::IsItemHovered()) ImGui::SetItemUsingMouseWheel();

  Layout geometry = compute_layout(plot, view, origin, size);
  interact(plot, view, geometry, origin, size);
  const Mapping& map = geometry.map;
  const Bounds& shown = map.view;
  const ImVec2 area_min = map.min;
  const ImVec2 area_max = map.max;
  const float line_height = ImGui::GetTextLineHeight();
  const int x_target = std::max(2, static_cast<int>((area_max.x - area_min.x) / 70.0f));
  const int y_target = std::max(2, static_cast<int>((area_max.y - area_min.y) / 36.0f));
  const auto x_ticks = tick_labels(nice_ticks(shown.x_min, shown.x_max, x_target));
  const auto y_ticks = tick_labels(nice_ticks(shown.y_min, shown.y_max, y_target));

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(area_min, area_max, styled(frame_fill));

  for (const auto& [v, text] : x_ticks) {
    const float x = map(Point{v, shown.y_min}).x;
    draw.AddLine(ImVec2(x, area_min.y), ImVec2(x, area_max.y), styled(grid_colour));
    draw.AddLine(ImVec2(x, area_max.y), ImVec2(x, area_max.y + tick_length), styled(frame_border));
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    draw.AddText(ImVec2(x - w * 0.5f, area_max.y + tick_length), styled(axis_text), text.c_str());
  }
  for (const auto& [v, text] : y_ticks) {
    const float y = map(Point{shown.x_min, v}).y;
    draw.AddLine(ImVec2(area_min.x, y), ImVec2(area_max.x, y), styled(grid_colour));
    draw.AddLine(ImVec2(area_min.x - tick_length, y), ImVec2(area_min.x, y), styled(frame_border));
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    draw.AddText(ImVec2(area_min.x - tick_length - w - 2.0f, y - line_height * 0.5f),
                 styled(axis_text), text.c_str());
  }
  const float x_label_width = ImGui::CalcTextSize(plot.x_label.c_str()).x;
  draw.AddText(ImVec2((area_min.x + area_max.x - x_label_width) * 0.5f,
                      area_max.y + tick_length + line_height),
               styled(axis_text), plot.x_label.c_str());
  vertical_text(draw,
                ImVec2(origin.x + padding + line_height * 0.5f, (area_min.y + area_max.y) * 0.5f),
                axis_text, plot.y_label);

  draw.PushClipRect(area_min, area_max, true);
  for (const Item& item : plot.items) draw_item(draw, item, map);
  for (const Annotation& text : place_annotations(plot, map)) {
    draw.AddText(text.min, styled(axis_text), plot.items[text.item].annotation.c_str());
  }
  draw.PopClipRect();
  draw_legend(draw, plot, geometry.legend_at);
  draw.AddRect(area_min, area_max, styled(frame_border));
  ImGui::PopID();

  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (ImGui::IsItemHovered() && contains(map, mouse)) return map.inverse(mouse);
  return std::nullopt;
}

}  // namespace lumora::app::plot
