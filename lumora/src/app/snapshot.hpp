#pragma once
// PNG pictures of the window and of its plots. The window reads its own back buffer after it has
// drawn a frame (see window.cpp); everything else, from the crop to the file, lives here so that
// it can be tested without a screen.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/plot.hpp"

namespace lumora::app {

struct LumoraApp;

// RGBA pixels, 8 bits per channel, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// The PNG file's bytes.
std::string encode_png(const Pixels& pixels);

// Writes the PNG through a temporary file beside `path`, renamed over it only once complete, so a
// failed write leaves no half-written picture.
std::expected<void, std::string> write_png(const std::string& path, const Pixels& pixels);

// The pixel rectangle {x0, y0, x1, y1} (from the top left, end exclusive) of a region given in
// points, at `scale` pixels per point, held to a framebuffer of width × height.
std::array<int, 4> pixel_region(const std::array<float, 4>& region, float scale, int width,
                                int height);

// The rows [y0, y1) and columns [x0, x1) of a framebuffer whose rows run from the bottom, as
// OpenGL reads them, turned to rows from the top; the whole framebuffer when no region is given.
Pixels crop_bottom_up(const Pixels& framebuffer, const std::optional<std::array<int, 4>>& region);

// Asks for a file name and records the picture to take from the next frame.
void request_snapshot(LumoraApp& app, std::optional<std::array<float, 4>> region,
                      const std::string& proposed_name);

// Writes the recorded request from the framebuffer of the frame just drawn (rows from the
// bottom, `scale` pixels per point), says so in the status line and clears the request.
void complete_snapshot(LumoraApp& app, const Pixels& framebuffer, float scale);

// "复位" and "保存为 PNG" of a plot, at the right end of the current line, and after them the
// button `extra` when one is named; true when that one was clicked.
bool plot_tools(LumoraApp& app, plot::View& view, const std::string& name,
                std::string_view extra = {});

}  // namespace lumora::app
