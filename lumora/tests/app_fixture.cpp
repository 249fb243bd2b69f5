#include "app_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_colorimeter/gamut.hpp"
#include "spectrum_display/ucs.hpp"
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
  r.blue.warnings = {"[LowCurrentExtrapolation] 电流低于 20 mA，外推",
                     "[SingleTemplateModel] 单模板模型"};
  r.green.peak_nm = 530;
  r.green.current_ma = 20;
  r.green.intensities = gaussian(530, 15);
  r.green.warnings = {"[LowCurrentExtrapolation] 电流低于 20 mA，外推"};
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
  check.metrics.kb_blue_hazard = 1.2345e-4;

  spectrum_display::PanelAnalysis panel;
  panel.backlight.xy = {0.2712, 0.2598};
  panel.backlight.uv = *spectrum_display::uv_from_xy(panel.backlight.xy);
  panel.backlight.cct = spectrum_display::CctDuv{13456.4, -0.01234};
  panel.backlight.ler_lm_per_w = 287.44;
  panel.backlight.kb_w_per_lm = 1.2345e-4;
  auto panel_primary = [](double x, double y, double luminance) {
    spectrum_display::PanelPrimary p;
    p.xy = spectrum_colorimeter::Xy{x, y};
    p.uv = spectrum_display::uv_from_xy(*p.xy);
    p.relative_luminance = luminance;
    return p;
  };
  panel.r = panel_primary(0.66, 0.31, 0.25);
  panel.g = panel_primary(0.27, 0.65, 0.65);
  panel.b = panel_primary(0.15, 0.07, 0.10);
  panel.white.xy = {0.2900, 0.3000};
  panel.white.uv = *spectrum_display::uv_from_xy(panel.white.xy);
  panel.white.cct =
      std::unexpected(spectrum_display::DisplayError{spectrum_display::CctOutOfRange{}});
  panel.cf_efficiency = 0.28125;
  // Overlap 10 × reference index + 1 (+ 0.5 in u′v′, + 50 for the panel); area ratio + 100.
  for (const auto set :
       {spectrum_display::PrimarySet::channel, spectrum_display::PrimarySet::panel}) {
    for (const auto& reference : spectrum_display::reference_gamuts) {
      for (const auto space :
           {spectrum_display::ChromaticitySpace::xy, spectrum_display::ChromaticitySpace::uv}) {
        const double overlap = 10.0 * static_cast<double>(reference.id) + 1.0 +
                               (space == spectrum_display::ChromaticitySpace::uv ? 0.5 : 0.0) +
                               (set == spectrum_display::PrimarySet::panel ? 50.0 : 0.0);
        panel.coverage.push_back({set, reference.id, space, {overlap + 100.0, overlap}});
      }
    }
  }
  panel.blue_light = {300.0, 0.0370, spectrum_display::RiskGroup::exempt, std::nullopt};
  r.panel = panel;
  return r;
}

HeadlessUi::HeadlessUi() {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 840);
  io.DeltaTime = 1.0f / 60.0f;
  io.KeyMap[ImGuiKey_Enter] = enter_key;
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
  const FrameRequest request = update(app, now);
  ImGui::Render();
  return request;
}

const ui::LoggedItem* HeadlessUi::item(const std::string& text) const {
  const auto found = log_.find(text);
  return found == log_.end() ? nullptr : &found->second;
}

void HeadlessUi::click(LumoraApp& app, const std::string& text, Clock::time_point now) {
  ImGuiIO& io = ImGui::GetIO();
  // Aimed twice: a widget may move between frames (the menu bar takes its room a frame late).
  for (int aim = 0; aim < 2; ++aim) {
    const ui::LoggedItem* target = item(text);
    ASSERT_NE(target, nullptr) << "no widget \"" << text << "\" in the last frame";
    io.MousePos =
        ImVec2((target->min.x + target->max.x) * 0.5f, (target->min.y + target->max.y) * 0.5f);
    frame(app, now);  // hover
  }
  io.MouseDown[0] = true;
  frame(app, now);
  io.MouseDown[0] = false;
  frame(app, now);
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

void HeadlessUi::click_at(LumoraApp& app, ImVec2 at, Clock::time_point now) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  frame(app, now);  // hover
  io.MouseDown[0] = true;
  frame(app, now);
  io.MouseDown[0] = false;
  frame(app, now);
}

void HeadlessUi::type_into(LumoraApp& app, const std::string& field, const std::string& text,
                           Clock::time_point now) {
  const ui::LoggedItem* target = item(field);
  ASSERT_NE(target, nullptr) << "no field \"" << field << "\" in the last frame";
  // The left part of the row: the text field, not its step buttons at the right end.
  click_at(app,
           ImVec2(target->min.x + (target->max.x - target->min.x) * 0.3f,
                  (target->min.y + target->max.y) * 0.5f),
           now);
  ImGuiIO& io = ImGui::GetIO();
  for (const char c : text) {
    io.AddInputCharacter(static_cast<unsigned>(c));
    frame(app, now);
  }
}

void HeadlessUi::press_enter(LumoraApp& app, Clock::time_point now) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[enter_key] = true;
  frame(app, now);
  io.KeysDown[enter_key] = false;
  frame(app, now);
}

}  // namespace lumora::app::testing
