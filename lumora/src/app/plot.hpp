#pragma once
// A small plotting layer on Dear ImGui's draw lists: axes with ticks, grid and labels, lines,
// filled polygons with an outline, filled circle markers and a legend of named items. The view
// is always the automatic one: a fixed rectangle grown to hold every item. There is no zoom, pan
// or reset; the plot takes no input at all.
//
// Items are collected first and drawn by `draw`, since the view depends on all of them.

#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumora::app::plot {

struct Point {
  double x = 0;
  double y = 0;
};

struct Bounds {
  double x_min, x_max, y_min, y_max;
};

struct Item {
  enum class Kind { line, polygon, marker };
  Kind kind = Kind::line;
  std::string name;
  std::vector<Point> points;  // a line's vertices, a polygon's corners, a marker's centre
  ImU32 colour = 0;           // line, outline or marker colour
  std::optional<ImU32> fill;  // polygon fill
  float width = 1.0f;         // line and outline width, points
  float radius = 0.0f;        // marker radius, points
};

struct Plot {
  std::string id;
  float height = 0;  // points; the width is the available width
  std::string x_label;
  std::string y_label;
  Bounds fixed;  // always inside the view
  std::vector<Item> items;

  void line(std::string name, std::vector<Point> points, ImU32 colour, float width);
  // A convex polygon: filled when `fill` is given, outlined in `outline`.
  void polygon(std::string name, std::vector<Point> corners, ImU32 outline, float width,
               std::optional<ImU32> fill);
  void marker(std::string name, Point centre, float radius, ImU32 colour);
};

// The fixed rectangle grown to every finite point of every item.
Bounds auto_view(const Plot& plot);

// Tick positions for [lo, hi]: multiples of 1, 2 or 5 times a power of ten, about `target`
// of them; `decimals` is how many digits after the point their labels need.
struct Ticks {
  std::vector<double> values;
  int decimals = 0;
};
Ticks nice_ticks(double lo, double hi, int target);

// Draws the plot as one item of the current window, the full available width.
void draw(const Plot& plot);

}  // namespace lumora::app::plot
