#include "app/plot.hpp"

#include <algorithm>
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

struct Mapping {
  Bounds view;
  ImVec2 min, max;  // plot area on screen
  ImVec2 operator()(const Point& p) const {
    const double fx = (p.x - view.x_min) / (view.x_max - view.x_min);
    const double fy = (p.y - view.y_min) / (view.y_max - view.y_min);
    return ImVec2(static_cast<float>(min.x + fx * (max.x - min.x)),
                  static_cast<float>(max.y - fy * (max.y - min.y)));
  }
};

// Text turned a quarter turn anticlockwise, centred on `centre`: the glyph quads are written as
// usual and their vertices rotated in place.
void vertical_text(ImDrawList& draw, ImVec2 centre, ImU32 colour, const std::string& text) {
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

void draw_item(ImDrawList& draw, const Item& item, const Mapping& map) {
  switch (item.kind) {
    case Item::Kind::line: {
      // A non-finite point breaks the line.
      std::vector<ImVec2> run;
      auto flush = [&] {
        if (run.size() >= 2) {
          draw.AddPolyline(run.data(), static_cast<int>(run.size()), item.colour, ImDrawFlags_None,
                           item.width);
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
      if (item.fill) draw.AddConvexPolyFilled(corners.data(), n, *item.fill);
      draw.AddPolyline(corners.data(), n, item.colour, ImDrawFlags_Closed, item.width);
      break;
    }
    case Item::Kind::marker:
      if (!item.points.empty() && finite(item.points.front())) {
        draw.AddCircleFilled(map(item.points.front()), item.radius, item.colour);
      }
      break;
  }
}

ImVec2 legend_size(const Plot& plot) {
  float widest = 0;
  for (const Item& item : plot.items) {
    widest = std::max(widest, ImGui::CalcTextSize(item.name.c_str()).x);
  }
  return ImVec2(padding * 3 + legend_swatch + widest,
                padding * 2 + ImGui::GetTextLineHeight() * static_cast<float>(plot.items.size()));
}

// The legend sits beside the plot area, to its right, so it never hides an item.
void draw_legend(ImDrawList& draw, const Plot& plot, ImVec2 top_left) {
  if (plot.items.empty()) return;
  const float line_height = ImGui::GetTextLineHeight();
  const ImVec2 min = top_left;
  const ImVec2 size = legend_size(plot);
  const ImVec2 max(min.x + size.x, min.y + size.y);
  draw.AddRectFilled(min, max, legend_fill);
  draw.AddRect(min, max, frame_border);
  float y = min.y + padding;
  for (const Item& item : plot.items) {
    const ImVec2 swatch_min(min.x + padding, y + 2.0f);
    const ImVec2 swatch_max(swatch_min.x + legend_swatch, y + line_height - 2.0f);
    const float mid_y = (swatch_min.y + swatch_max.y) * 0.5f;
    switch (item.kind) {
      case Item::Kind::line:
        draw.AddLine(ImVec2(swatch_min.x, mid_y), ImVec2(swatch_max.x, mid_y), item.colour,
                     std::max(item.width, 1.5f));
        break;
      case Item::Kind::polygon:
        draw.AddRectFilled(swatch_min, swatch_max, item.fill ? (*item.fill | IM_COL32_A_MASK) : 0);
        draw.AddRect(swatch_min, swatch_max, item.colour, 0.0f, ImDrawFlags_None, item.width);
        break;
      case Item::Kind::marker:
        draw.AddCircleFilled(ImVec2((swatch_min.x + swatch_max.x) * 0.5f, mid_y),
                             std::min(item.radius, line_height * 0.4f), item.colour);
        break;
    }
    draw.AddText(ImVec2(swatch_max.x + padding, y), axis_text, item.name.c_str());
    y += line_height;
  }
}

}  // namespace

void Plot::line(std::string name, std::vector<Point> points, ImU32 colour, float width) {
  items.push_back(Item{Item::Kind::line, std::move(name), std::move(points), colour, std::nullopt,
                       width, 0.0f});
}

void Plot::polygon(std::string name, std::vector<Point> corners, ImU32 outline, float width,
                   std::optional<ImU32> fill) {
  items.push_back(
      Item{Item::Kind::polygon, std::move(name), std::move(corners), outline, fill, width, 0.0f});
}

void Plot::marker(std::string name, Point centre, float radius, ImU32 colour) {
  items.push_back(
      Item{Item::Kind::marker, std::move(name), {centre}, colour, std::nullopt, 1.0f, radius});
}

Bounds auto_view(const Plot& plot) {
  Bounds view = plot.fixed;
  for (const Item& item : plot.items) {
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

void draw(const Plot& plot) {
  ImGui::PushID(plot.id.c_str());
  note_text(plot.x_label);
  note_text(plot.y_label);
  for (const Item& item : plot.items) note_text(item.name);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 100.0f);
  const ImVec2 total_max(origin.x + width, origin.y + plot.height);
  ImGui::Dummy(ImVec2(width, plot.height));
  if (!ImGui::IsItemVisible()) {
    ImGui::PopID();
    return;
  }

  const Bounds view = auto_view(plot);
  const float line_height = ImGui::GetTextLineHeight();
  const float legend_width = plot.items.empty() ? 0.0f : legend_size(plot).x + padding * 2;
  const ImVec2 first_guess_min(origin.x + padding * 3 + line_height * 4, origin.y + padding);
  // Room on the right for the legend and for half of the last x tick label.
  const ImVec2 area_max(total_max.x - legend_width - line_height * 1.5f,
                        total_max.y - padding * 2 - line_height * 2);
  const int x_target = std::max(2, static_cast<int>((area_max.x - first_guess_min.x) / 70.0f));
  const int y_target = std::max(2, static_cast<int>((area_max.y - first_guess_min.y) / 36.0f));
  const auto x_ticks = tick_labels(nice_ticks(view.x_min, view.x_max, x_target));
  const auto y_ticks = tick_labels(nice_ticks(view.y_min, view.y_max, y_target));

  float y_label_width = 0;
  for (const auto& [v, text] : y_ticks)
    y_label_width = std::max(y_label_width, ImGui::CalcTextSize(text.c_str()).x);
  const ImVec2 area_min(origin.x + padding * 2 + line_height + y_label_width + tick_length,
                        origin.y + padding);
  const Mapping map{view, area_min, area_max};

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(area_min, area_max, frame_fill);

  for (const auto& [v, text] : x_ticks) {
    const float x = map(Point{v, view.y_min}).x;
    draw.AddLine(ImVec2(x, area_min.y), ImVec2(x, area_max.y), grid_colour);
    draw.AddLine(ImVec2(x, area_max.y), ImVec2(x, area_max.y + tick_length), frame_border);
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    draw.AddText(ImVec2(x - w * 0.5f, area_max.y + tick_length), axis_text, text.c_str());
  }
  for (const auto& [v, text] : y_ticks) {
    const float y = map(Point{view.x_min, v}).y;
    draw.AddLine(ImVec2(area_min.x, y), ImVec2(area_max.x, y), grid_colour);
    draw.AddLine(ImVec2(area_min.x - tick_length, y), ImVec2(area_min.x, y), frame_border);
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    draw.AddText(ImVec2(area_min.x - tick_length - w - 2.0f, y - line_height * 0.5f), axis_text,
                 text.c_str());
  }
  const float x_label_width = ImGui::CalcTextSize(plot.x_label.c_str()).x;
  draw.AddText(ImVec2((area_min.x + area_max.x - x_label_width) * 0.5f,
                      area_max.y + tick_length + line_height),
               axis_text, plot.x_label.c_str());
  vertical_text(draw,
                ImVec2(origin.x + padding + line_height * 0.5f, (area_min.y + area_max.y) * 0.5f),
                axis_text, plot.y_label);

  draw.PushClipRect(area_min, area_max, true);
  for (const Item& item : plot.items) draw_item(draw, item, map);
  draw.PopClipRect();
  draw_legend(draw, plot, ImVec2(total_max.x - legend_width + padding, area_min.y));
  draw.AddRect(area_min, area_max, frame_border);
  ImGui::PopID();
}

}  // namespace lumora::app::plot
