#include "app/app.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "app/chromaticity_plot.hpp"
#include "app/design_file.hpp"
#include "app/explore_panel.hpp"
#include "app/export.hpp"
#include "app/fonts.hpp"
#include "app/gamut_rings_plot.hpp"
#include "app/params_panel.hpp"
#include "app/results_panel.hpp"
#include "app/snapshot.hpp"
#include "app/spectrum_plot.hpp"
#include "app/ui.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

// Points; the side panel keeps its width, the central panel takes the rest.
constexpr float side_panel_width = 310.0f;
// Opacity of a report shown under the error of a later computation.
constexpr float stale_alpha = 0.45f;

// The side panel and the central panel are two borderless windows that tile the work area.
constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

void menu_bar(LumoraApp& app) {
  if (!ImGui::BeginMainMenuBar()) return;
  if (ui::begin_menu("文件")) {
    if (ui::menu_item("打开设计…", "Ctrl+O")) open_design(app);
    if (ui::menu_item("保存设计…", "Ctrl+S")) save_design(app);
    ImGui::Separator();
    if (ui::menu_item("导出…", "Ctrl+E", app.has_current_report())) export_report(app);
    if (ui::menu_item("保存窗口为 PNG…")) request_snapshot(app, std::nullopt, "lumora.png");
    if (ui::menu_item("导出设计报告（HTML）…", nullptr, app.has_current_report())) {
      export_design_page(app);
    }
    if (ui::menu_item("导出设计报告（PDF）…", nullptr, app.has_current_report())) {
      export_design_pdf(app);
    }
    if (ui::menu_item("导出色域环（SVG）…", nullptr,
                      app.has_current_report() && report_colour_volume(*app.report) != nullptr)) {
      export_gamut_rings_svg(app);
    }
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

// Ctrl+O, Ctrl+S and Ctrl+E, unless a text field has the keyboard.
void shortcuts(LumoraApp& app) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.KeyCtrl || io.WantTextInput) return;
  // Dear ImGui 1.86 indexes keys by the backend's codes; GLFW's letter keys are their ASCII.
  if (ImGui::IsKeyPressed('O', false)) open_design(app);
  if (ImGui::IsKeyPressed('S', false)) save_design(app);
  if (ImGui::IsKeyPressed('E', false) && app.has_current_report()) export_report(app);
}

float scaled(float points) { return points * ImGui::GetFontSize() / 16.0f; }

void side_panel(LumoraApp& app, Clock::time_point now) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  const float width = scaled(side_panel_width);
  ImGui::SetNextWindowPos(viewport.WorkPos);
  ImGui::SetNextWindowSize(ImVec2(width, viewport.WorkSize.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("params", nullptr, panel_flags);
  params_panel(app, now);
  ImGui::End();
  ImGui::PopStyleVar();
  // Separator line on the panel's inner edge.
  const float x = viewport.WorkPos.x + width - 1.0f;
  ImGui::GetForegroundDrawList()->AddLine(ImVec2(x, viewport.WorkPos.y),
                                          ImVec2(x, viewport.WorkPos.y + viewport.WorkSize.y),
                                          ImGui::GetColorU32(ImGuiCol_Separator));
}

// Busy indicator, the time the last computation took, or the wait for the next one.
void status_row(const LumoraApp& app) {
  if (app.computing()) {
    ui::spinner();
    ImGui::SameLine();
    ui::coloured_label("计算中……", ui::computing_amber);
  } else if (app.pending_since) {
    ui::label("停止输入 1 秒后自动重算");
  } else if (app.last_compute_time) {
    const double ms = std::chrono::duration<double, std::milli>(*app.last_compute_time).count();
    // Whole milliseconds, with a tenth below ten so a quick computation never reads "0 ms".
    ui::small_text("上次计算用时 " + spectrum_text::fixed(ms, ms < 10.0 ? 1 : 0) + " ms");
  }
}

void design_view(LumoraApp& app, Clock::time_point now) {
  if (!app.report) {
    if (!app.computing() && !app.error) ui::label("尚未计算。");
    return;
  }
  const spectrum_lumora::StudioReport& report = *app.report;
  const bool stale = app.error.has_value();
  if (stale) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, stale_alpha);
  // The plots share the upper half; the figures and the judgement fit below them.
  const float plot_height =
      std::clamp(ImGui::GetContentRegionAvail().y * 0.5f, scaled(220.0f), scaled(440.0f));
  if (ImGui::BeginTable("plots", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    spectrum_plot(app, report, plot_height);
    ImGui::TableSetColumnIndex(1);
    chromaticity_plot(app, report, plot_height);
    ImGui::EndTable();
  }
  ui::vertical_space(4.0f);
  results_panel(report);
  ui::vertical_space(4.0f);
  details_panel(report);
  // Last in the view, so that what is above keeps its place.
  if (ui::collapsing_header("面板规格数据", false)) {
    datasheet_switches(app, now);
    datasheet_figures(report);
  }
  if (stale) ImGui::PopStyleVar();
}

// One tab per view; a view the program selects is passed to its tab once.
bool view_tab(LumoraApp& app, std::string_view label, CentralView view) {
  const bool select = app.select_view == view;
  if (select) app.select_view.reset();
  if (!ui::begin_tab_item(label, select)) return false;
  app.view = view;
  return true;
}

void central_panel(LumoraApp& app, Clock::time_point now) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  const float side = scaled(side_panel_width);
  ImGui::SetNextWindowPos(ImVec2(viewport.WorkPos.x + side, viewport.WorkPos.y));
  ImGui::SetNextWindowSize(ImVec2(viewport.WorkSize.x - side, viewport.WorkSize.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The window is the scroll area: vertical scrolling only.
  ImGui::Begin("central", nullptr, panel_flags);
  if (app.cjk_font_missing) ui::coloured_label(missing_cjk_font_note, ui::fail_red);
  // Above the views: a cell chosen in the explore view is computed while that view stays.
  status_row(app);
  if (app.error) ui::coloured_label("计算失败：" + *app.error, ui::fail_red);
  if (ImGui::BeginTabBar("views")) {
    if (view_tab(app, "设计", CentralView::design)) {
      design_view(app, now);
      ImGui::EndTabItem();
    }
    if (view_tab(app, "探索", CentralView::explore)) {
      explore_panel(app, now);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace

void poll_compute(LumoraApp& app) {
  if (!app.compute_job) return;
  auto received = app.compute_job->rx.try_recv();
  if (auto* message = std::get_if<ComputeMsg>(&received)) {
    app.last_compute_time = message->elapsed;
    if (auto* done = std::get_if<spectrum_lumora::StudioReport>(message->outcome.get())) {
      app.report = std::move(*done);
      app.error.reset();
    } else {
      app.error = std::get<std::string>(*message->outcome);
    }
    app.compute_job.reset();
  } else if (std::holds_alternative<Disconnected>(received)) {
    app.compute_job.reset();
    app.error = "后台计算线程异常退出。";
  }
}

void maybe_start_compute(LumoraApp& app, Clock::time_point now) {
  if (app.computing() || !app.pending_since || now - *app.pending_since < debounce_delay) return;
  auto [sender, receiver] = make_channel<ComputeMsg>(app.wake);
  app.pending_since.reset();
  app.compute_job.emplace(
      ComputeJob{std::move(receiver), start_compute(app.compute, app.design, std::move(sender))});
}

FrameRequest frame_request(const LumoraApp& app, Clock::time_point now) {
  if (app.computing() || app.explore.job) return {FrameRequest::Kind::at_once, now};
  if (app.pending_since) return {FrameRequest::Kind::at, *app.pending_since + debounce_delay};
  return {FrameRequest::Kind::on_input, {}};
}

FrameRequest update(LumoraApp& app, Clock::time_point now) {
  poll_compute(app);
  poll_explore(app);
  maybe_start_compute(app, now);
  menu_bar(app);
  shortcuts(app);
  side_panel(app, now);
  central_panel(app, now);
  return frame_request(app, now);
}

}  // namespace lumora::app
