#pragma once
// A plot of the window's plotting layer (plot.hpp) as a standalone SVG document: the same items,
// axes, grid and legend, laid out for a fixed picture size without a Dear ImGui context. Fans are
// filled flat: a fan whose rim has one colour is one polygon, any other is filled triangle by
// triangle with each triangle's mean colour (SVG has no per-vertex shading).

#include <string>

#include "app/plot.hpp"

namespace lumora::app::plot {

// The plot in the automatic view at `width` × `height` pixels, as UTF-8 text.
std::string svg(const Plot& plot, double width, double height);

}  // namespace lumora::app::plot
