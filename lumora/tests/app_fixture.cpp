#include "app_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_colorimeter/gamut.hpp"
#include "spectrum_grid/grid.hpp"

namespace lumora::app::testing {
namespace {

std::vector<double> gaussian(double peak_nm, double sigma_nm) {
  std::vector<double> values;
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double d = (static_cast<double>(spectrum_grid::nm_at(i)) - peak_nm) / sigma_nm;
    values.push_back(std::exp(-0.5 * d * d));
  }
  return values;
}

spectrum_colorimeter::ChannelPoint primary(std::string label, double x, double y) {
  spectrum_colorimeter::ChannelPoint p;
  p.label = std::move(label);
  p.spectrum = gaussian(500, 20);
  p.peak_value = 1;
  p.peak_nm = 500;
  p.xy = spectrum_colorimeter::Xy{x, y};
  return p;
}

spectrum_checker::CheckItem item(std::string id, std::string title, bool passed,
                                 std::string summary) {
  spectrum_checker::CheckItem c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.passed = passed;
  c.summary = std::move(summary);
  c.details = {"不导出的细节"};
  return c;
}

}  // namespace

spectrum_lumora::StudioReport sample_report() {
  spectrum_lumora::StudioReport r;
  r.mode = "自动寻优";
  r.blue.peak_nm = 460;
  r.blue.current_ma = 20;
  r.blue.intensities = gaussian(460, 10);
  r.blue.warnings = {"[Blue] 蓝通道提示"};
  r.green.peak_nm = 530;
  r.green.current_ma = 20;
  r.green.intensities = gaussian(530, 15);
  r.green.warnings = {"[Green] 绿通道提示"};
  r.blue_normalized = r.blue.intensities;
  r.green_normalized = r.green.intensities;
  r.red_normalized = gaussian(630, 3);
  r.shares = {0.25, 0.35, 0.4};
  r.white_spectrum = gaussian(550, 80);
  r.white_xy = {0.2712, 0.2598};
  r.target = {0.27, 0.26, 0.005};
  r.target_hit = true;
  r.optimize = {r.shares, 0.2712, 0.2598, 3, "closed_form"};

  auto& ch = r.channels;
  ch.b1 = primary("B1", 0.15, 0.05);
  ch.g1 = primary("G1", 0.25, 0.70);
  ch.r1 = primary("R1", 0.69, 0.30);
  ch.r_blue_peak_ratio = 0.25;
  ch.quad_triggered = true;
  ch.b2 = primary("B2", 0.10, 0.20);
  ch.white_xy = spectrum_colorimeter::Xy{0.2712, 0.2598};
  ch.coverage_three = spectrum_colorimeter::coverage_of_area(0.1);
  ch.coverage_four = spectrum_colorimeter::coverage_of_area(0.11);
  ch.quad_effect = spectrum_colorimeter::QuadEffect{0.1, 0.11, true};

  auto& check = r.check;
  check.checks = {item("要求1", "光生物安全", true, "UV 边缘与 RG0 均通过"),
                  item("要求2", "蓝光-亮度比", true, "12.0% ≤ 18%"),
                  item("要求3", "蓝光-红/绿峰比", false, "峰比 2.10 > 1.8"),
                  item("要求4", "有危害蓝光占比", true, "40.0% < 45%")};
  check.passed_count = 3;
  check.total = 4;
  check.passed = false;
  check.points = 401;
  return r;
}

HeadlessUi::HeadlessUi() {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 840);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  ui::set_item_log(&log_);
}

HeadlessUi::~HeadlessUi() {
  ui::set_item_log(nullptr);
  ImGui::DestroyContext();
}

FrameRequest HeadlessUi::frame(LumoraApp& app, Clock::time_point now) {
  log_.clear();
  ImGui::NewFrame();
  const FrameRequest request = app.update(now);
  ImGui::Render();
  return request;
}

const ui::LoggedItem* HeadlessUi::item(const std::string& text) const {
  const auto found = log_.find(text);
  return found == log_.end() ? nullptr : &found->second;
}

void HeadlessUi::click(LumoraApp& app, const std::string& text, Clock::time_point now) {
  const ui::LoggedItem* target = item(text);
  ASSERT_NE(target, nullptr) << "no widget \"" << text << "\" in the last frame";
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos =
      ImVec2((target->min.x + target->max.x) * 0.5f, (target->min.y + target->max.y) * 0.5f);
  frame(app, now);  // hover
  io.MouseDown[0] = true;
  frame(app, now);
  io.MouseDown[0] = false;
  frame(app, now);
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

void HeadlessUi::type_into(LumoraApp& app, const std::string& field, const std::string& text,
                           Clock::time_point now) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  click(app, field, now);
  io.KeyCtrl = false;
  for (const char c : text) {
    io.AddInputCharacter(static_cast<unsigned>(c));
    frame(app, now);
  }
}

}  // namespace lumora::app::testing
