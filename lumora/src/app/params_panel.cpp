#include "app/params_panel.hpp"

#include <imgui.h>

#include "app/file_dialog.hpp"
#include "app/ui.hpp"
#include "platform/text_file.hpp"
#include "spectrum_grid/model_limits.hpp"
#include "spectrum_lumora/assets.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {

std::string auto_mode_label(double target_x, double target_y) {
  return "自动寻优（" + spectrum_text::fixed(target_x, 2) + ", " +
         spectrum_text::fixed(target_y, 2) + " ± 0.005）";
}

std::string asset_row_label(const LumoraApp& app, std::size_t row) {
  const bool replaced = (app.overrides.*asset_rows[row].field).has_value();
  return std::string(asset_rows[row].name) + (replaced ? "（已替换）" : "（内置）");
}

bool select_mode(LumoraApp& app, bool manual) {
  app.manual_mode = manual;
  return true;
}

bool reset_target(LumoraApp& app) {
  app.target_x = 0.27;
  app.target_y = 0.26;
  return true;
}

bool reset_shares(LumoraApp& app) {
  app.shares = {1.0, 1.0, 1.0};
  return true;
}

void import_asset_file(LumoraApp& app, std::size_t row, const std::string& path,
                       Clock::time_point now) {
  const std::string name = asset_rows[row].name;
  const auto text = read_text_file(path);
  if (!text) {
    app.status_message = "导入失败（" + name + "）：" + text.error();
    return;
  }
  auto asset = spectrum_lumora::SpectrumAsset::parse(*text, name);
  if (!asset) {
    app.status_message = "导入失败（" + name + "）：" + spectrum_lumora::to_string(asset.error());
    return;
  }
  app.overrides.*asset_rows[row].field = std::move(asset->intensities);
  app.status_message = "已替换" + name + "：" + path;
  app.pending_since = now;
}

void restore_builtin_assets(LumoraApp& app, Clock::time_point now) {
  app.overrides = {};
  app.status_message = "已恢复全部内置资产。";
  app.pending_since = now;
}

void params_panel(LumoraApp& app, Clock::time_point now) {
  bool changed = false;

  ui::heading("输入参数");
  ui::vertical_space(6.0f);
  using namespace spectrum_grid;
  changed |= ui::drag_row("蓝光峰值", "##blue_peak_nm", app.blue_peak_nm, 0.1, min_peak_nm,
                          max_peak_nm, "%.1f nm");
  changed |= ui::drag_row("绿光峰值", "##green_peak_nm", app.green_peak_nm, 0.1, min_peak_nm,
                          max_peak_nm, "%.1f nm");
  changed |= ui::drag_row("驱动电流", "##current_ma", app.current_ma, 0.5, min_current_ma,
                          max_current_ma, "%.1f mA");
  ui::small_text("（<20 mA 时结果含外推警告；B、G 都随电流重算）");
  ImGui::Separator();

  ui::heading("占比模式");
  if (ui::radio_button(auto_mode_label(app.target_x, app.target_y) + "###auto", !app.manual_mode)) {
    changed |= select_mode(app, false);
  }
  if (ui::radio_button("手动占比", app.manual_mode)) changed |= select_mode(app, true);
  ImGui::Indent();
  if (!app.manual_mode) {
    ImGui::PushID("target");
    ui::small_text("目标白点可键入调整");
    changed |= ui::drag_row("目标 x", "##x", app.target_x, 0.001, 0.05, 0.85, "%.3f");
    changed |= ui::drag_row("目标 y", "##y", app.target_y, 0.001, 0.05, 0.85, "%.3f");
    if (ui::small_button("恢复 (0.27, 0.26)")) changed |= reset_target(app);
    ImGui::PopID();
  } else {
    ImGui::PushID("manual");
    static constexpr std::array<const char*, 3> letters{"B", "G", "R"};
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const std::string id = std::string("##share_") + letters[i];
      changed |= ui::drag_row(std::string(letters[i]) + " 权重", id.c_str(), app.shares[i], 0.01,
                              0.0, 10.0, "%.2f");
    }
    if (ui::small_button("恢复 1 : 1 : 1")) changed |= reset_shares(app);
    ImGui::PopID();
  }
  ImGui::Unindent();
  ImGui::Separator();

  ui::heading("资产替换");
  ui::small_text("四键 JSON：{name, description, wavelengths, intensities}");
  for (std::size_t row = 0; row < asset_rows.size(); ++row) {
    ImGui::PushID(static_cast<int>(row));
    ui::label(asset_row_label(app, row));
    ImGui::SameLine();
    if (ui::small_button("导入")) {
      const std::string name = asset_rows[row].name;
      if (auto path = open_file_dialog("导入替换" + name, "JSON", "json")) {
        // The dialog blocked the frame; date the change from when it closed.
        import_asset_file(app, row, *path, Clock::now());
      }
    }
    ImGui::PopID();
  }
  if (ui::button("全部恢复内置")) restore_builtin_assets(app, now);
  ImGui::Separator();
  ui::vertical_space(4.0f);

  ui::checkbox("光谱图叠加 B/G/R 通道", app.show_channel_overlay);
  ui::vertical_space(4.0f);

  const bool has_report = app.result && app.result->index() == 0;
  ImGui::BeginDisabled(!has_report);
  if (ui::button("导出白光 JSON")) app.export_report();
  ImGui::EndDisabled();

  if (changed) app.pending_since = now;

  ui::vertical_space(6.0f);
  if (app.computing) {
    ui::coloured_label("计算中……", ui::computing_amber);
  } else if (app.pending_since) {
    ui::label("停止输入 1 秒后自动重算");
  }
  if (app.status_message) {
    ui::vertical_space(4.0f);
    ui::small_text(*app.status_message);
  }
}

}  // namespace lumora::app
