#include "app/app.hpp"

#include <imgui.h>

#include <utility>

#include "app/chromaticity_plot.hpp"
#include "app/params_panel.hpp"
#include "app/results_panel.hpp"
#include "app/spectrum_plot.hpp"
#include "app/ui.hpp"

namespace lumora::app {
namespace {

constexpr float side_panel_width = 300.0f;

// The side panel and the central panel are two borderless windows that tile the viewport.
constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

void side_panel(LumoraApp& app, Clock::time_point now) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport.WorkPos);
  ImGui::SetNextWindowSize(ImVec2(side_panel_width, viewport.WorkSize.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("params", nullptr, panel_flags);
  params_panel(app, now);
  ImGui::End();
  ImGui::PopStyleVar();
  // Separator line on the panel's inner edge.
  const float x = viewport.WorkPos.x + side_panel_width - 1.0f;
  ImGui::GetForegroundDrawList()->AddLine(ImVec2(x, viewport.WorkPos.y),
                                          ImVec2(x, viewport.WorkPos.y + viewport.WorkSize.y),
                                          ImGui::GetColorU32(ImGuiCol_Separator));
}

void central_panel(const LumoraApp& app) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport.WorkPos.x + side_panel_width, viewport.WorkPos.y));
  ImGui::SetNextWindowSize(ImVec2(viewport.WorkSize.x - side_panel_width, viewport.WorkSize.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The window is the scroll area: vertical scrolling only.
  ImGui::Begin("central", nullptr, panel_flags);
  if (!app.result) {
    ui::vertical_space(20.0f);
    ui::label(app.computing ? "计算中……" : "尚未计算。");
  } else if (const auto* error = std::get_if<std::string>(&*app.result)) {
    ui::vertical_space(20.0f);
    ui::coloured_label("计算失败：" + *error, ui::fail_red);
  } else {
    const auto& report = std::get<spectrum_lumora::StudioReport>(*app.result);
    spectrum_plot(report, app.show_channel_overlay);
    ui::vertical_space(8.0f);
    chromaticity_plot(report);
    ui::vertical_space(8.0f);
    results_panel(report);
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace

LumoraApp LumoraApp::create(Clock::time_point now) {
  LumoraApp app;
  app.pending_since = now - 2 * debounce_delay;
  return app;
}

spectrum_lumora::StudioInput LumoraApp::studio_input() const {
  spectrum_lumora::StudioInput input;
  input.blue_peak_nm = blue_peak_nm;
  input.green_peak_nm = green_peak_nm;
  input.current_ma = current_ma;
  if (manual_mode) {
    input.mode = spectrum_lumora::ManualMode{shares};
  } else {
    input.mode = spectrum_lumora::AutoMode{};
  }
  input.overrides = overrides;
  input.target = spectrum_lumora::TargetWhitePoint{target_x, target_y, target_tolerance};
  return input;
}

void LumoraApp::poll() {
  if (!computing || !compute_rx) return;
  auto received = compute_rx->try_recv();
  if (auto* message = std::get_if<ComputeMsg>(&received)) {
    result = std::move(*message->outcome);
    computing = false;
  } else if (std::holds_alternative<Disconnected>(received)) {
    computing = false;
    result = Outcome(std::in_place_index<1>, "后台计算线程异常退出。");
  }
}

void LumoraApp::maybe_start_compute(Clock::time_point now) {
  if (computing || !pending_since || now - *pending_since < debounce_delay) return;
  auto [sender, receiver] = make_channel<ComputeMsg>(wake);
  compute_rx = std::move(receiver);
  computing = true;
  pending_since.reset();
  start_worker(compute, studio_input(), std::move(sender));
}

FrameRequest LumoraApp::frame_request(Clock::time_point now) const {
  if (computing) return {FrameRequest::Kind::at_once, now};
  if (pending_since) return {FrameRequest::Kind::at, *pending_since + debounce_delay};
  return {FrameRequest::Kind::on_input, {}};
}

FrameRequest LumoraApp::update(Clock::time_point now) {
  poll();
  maybe_start_compute(now);
  side_panel(*this, now);
  central_panel(*this);
  return frame_request(now);
}

}  // namespace lumora::app
