/*
 * Turns a pixel buffer into a PNG file and draws the buttons that ask for one. The work is split
 * in time: request_snapshot stores a path and a region in app.snapshot while the interface is
 * being built, and complete_snapshot later uses them on the framebuffer of a drawn frame. There
 * the region goes from points to pixels, the rows are cropped and turned over, and the result is
 * encoded and written. One request is held at a time, so a newer one replaces it.
 */
#include "app/snapshot.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "app/file_dialog.hpp"
#include "app/state.hpp"
#include "app/ui.hpp"
#include "tool/files.hpp"

namespace lumora::app {

std::string encode_png(const Pixels& pixels) {
  std::string bytes;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  // A failed encoding makes no call to append, so bytes stays empty, which write_png takes as the
  // sign of failure. The last argument is the row stride: rows follow each other without padding.
  stbi_write_png_to_func(append, &bytes, pixels.width, pixels.height, 4, pixels.rgba.data(),
                         pixels.width * 4);
  return bytes;
}

std::expected<void, std::string> write_png(const std::string& path, const Pixels& pixels) {
  // The encoder reads width × height × 4 bytes without knowing the vector's length, so a mismatch
  // has to stop here.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return std::unexpected(std::string("图像为空"));
  }
  const std::string bytes = encode_png(pixels);
  if (bytes.empty()) return std::unexpected(std::string("PNG 编码失败"));
  return write_file_atomically(path, bytes);
}

std::array<int, 4> pixel_region(const std::array<float, 4>& region, float scale, int width,
                                int height) {
  auto at = [&](float points, int limit) {
    // Rounded first, then clamped to the framebuffer: at scale 1.5, 100.4 points become pixel 151
    // and -3 points become 0.
    return std::clamp(static_cast<int>(std::lround(points * scale)), 0, limit);
  };
  return {at(region[0], width), at(region[1], height), at(region[2], width), at(region[3], height)};
}

Pixels crop_bottom_up(const Pixels& framebuffer, const std::optional<std::array<int, 4>>& region) {
  const auto [x0, y0, x1, y1] =
      region.value_or(std::array<int, 4>{0, 0, framebuffer.width, framebuffer.height});
  Pixels out;
  // A region whose end is not past its start gives size 0, and write_png then refuses the picture
  // as empty.
  out.width = std::max(0, x1 - x0);
  out.height = std::max(0, y1 - y0);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int row = 0; row < out.height; ++row) {
    // The region's top row lies highest in the buffer: with height 100 and y0 = 10, picture row 0
    // is read from row 89, the next from row 88.
    const int source_row = framebuffer.height - 1 - (y0 + row);
    const auto* from = framebuffer.rgba.data() +
                       (static_cast<std::size_t>(source_row) * framebuffer.width + x0) * 4;
    std::copy(from, from + static_cast<std::size_t>(out.width) * 4,
              out.rgba.data() + static_cast<std::size_t>(row) * out.width * 4);
  }
  // The window's pixels are opaque whatever alpha the drawing left in the buffer.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

void request_snapshot(LumoraApp& app, std::optional<std::array<float, 4>> region,
                      const std::string& proposed_name) {
  if (auto path = save_file_dialog("PNG", "png", proposed_name)) {
    app.snapshot = SnapshotRequest{*path, region};
  }
}

void complete_snapshot(LumoraApp& app, const Pixels& framebuffer, float scale) {
  if (!app.snapshot) return;
  std::optional<std::array<int, 4>> region;
  if (app.snapshot->region) {
    region = pixel_region(*app.snapshot->region, scale, framebuffer.width, framebuffer.height);
  }
  const Pixels picture = crop_bottom_up(framebuffer, region);
  if (auto written = write_png(app.snapshot->path, picture); !written) {
    app.status_message = "PNG 保存失败：" + written.error();
  } else {
    app.status_message = "已保存 PNG（" + std::to_string(picture.width) + " × " +
                         std::to_string(picture.height) + "）：" + app.snapshot->path;
  }
  // Cleared after a failure too, so a path that cannot be written is reported once and not tried
  // again with the next frame.
  app.snapshot.reset();
}

bool plot_tools(LumoraApp& app, plot::View& view, const std::string& name, std::string_view extra) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const char* reset = "复位";
  const char* save = "保存为 PNG";
  // Two buttons with padding on both sides make four paddings, with one gap between them.
  float width = ImGui::CalcTextSize(reset).x + ImGui::CalcTextSize(save).x +
                style.FramePadding.x * 4 + style.ItemSpacing.x;
  if (!extra.empty()) {
    const std::string text(extra);
    width += ImGui::CalcTextSize(text.c_str()).x + style.FramePadding.x * 2 + style.ItemSpacing.x;
  }
  // At the right end of the line when they fit there, else on a line of their own. Measured from
  // the cursor, which is right in table cells too (a SameLine offset there would count the
  // column's own offset twice).
  ImGui::SameLine();
  const float room = ImGui::GetContentRegionAvail().x;
  if (room >= width) {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - width);
  } else {
    // Ends the line that SameLine reopened, so the buttons start below it.
    ImGui::NewLine();
  }
  ImGui::BeginDisabled(!view.zoomed.has_value());
  // The part after "##" is not shown but belongs to the widget's identity, which keeps equal
  // captions of different plots apart.
  if (ui::small_button(std::string(reset) + "##" + name)) view.zoomed.reset();
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ui::small_button(std::string(save) + "##" + name)) {
    request_snapshot(app,
                     std::array<float, 4>{view.frame_min.x, view.frame_min.y, view.frame_max.x,
                                          view.frame_max.y},
                     name + ".png");
  }
  if (extra.empty()) return false;
  ImGui::SameLine();
  return ui::small_button(std::string(extra) + "##" + name);
}

}  // namespace lumora::app
