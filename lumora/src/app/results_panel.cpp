#include "app/results_panel.hpp"

#include <imgui.h>

#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

using spectrum_text::fixed;

std::string coverage_text(const spectrum_colorimeter::CoveragePair& pair) {
  return fixed(pair.ntsc.coverage_percent, 1) + "% / " + fixed(pair.bt2020.coverage_percent, 1) +
         "%";
}

}  // namespace

ResultsText results_text(const spectrum_lumora::StudioReport& report) {
  ResultsText out;
  auto row = [&](std::string label, std::string value, std::optional<ui::Rgb> colour = {}) {
    out.rows.push_back({std::move(label), {std::move(value), colour}});
  };
  row("占比模式", report.mode);
  row("份额 a:B : b:G : c:R", fixed(report.shares[0], 4) + " : " + fixed(report.shares[1], 4) +
                                  " : " + fixed(report.shares[2], 4));
  row("白光 xy（不过 CF）",
      "(" + fixed(report.white_xy[0], 4) + ", " + fixed(report.white_xy[1], 4) + ")");
  const std::string target_label =
      "目标 (" + fixed(report.target.x, 3) + "±0.005, " + fixed(report.target.y, 3) + "±0.005)";
  if (report.target_hit) {
    row(target_label, "✓ 命中", ui::pass_green);
  } else {
    row(target_label, "✗ 未命中", ui::fail_red);
  }
  const auto& channels = report.channels;
  row("四点触发（R 通道蓝峰比）", fixed(channels.r_blue_peak_ratio, 3) + "（阈值 0.1）→ " +
                                      (channels.quad_triggered ? "触发" : "未触发"));
  if (channels.coverage_three && channels.coverage_four) {
    row("三点色域 NTSC / BT.2020", coverage_text(*channels.coverage_three));
    row("四点色域 NTSC / BT.2020", coverage_text(*channels.coverage_four));
    if (const auto& quad = channels.quad_effect) {
      row("色域扩展（B2 出三角形）",
          "面积 " + fixed(quad->tri_area, 6) + " → " + fixed(quad->quad_area, 6) + "（" +
              spectrum_text::fixed_signed((quad->quad_area / quad->tri_area - 1.0) * 100.0, 1) +
              "%）");
    }
  }

  for (const auto* channel : {&report.blue, &report.green}) {
    for (const std::string& w : channel->warnings) {
      out.warnings.push_back({"生成警告：" + w, ui::warning_amber});
    }
  }
  for (const auto& item : report.check.checks) {
    out.checks.push_back(
        {std::string(item.passed ? "✓" : "✗") + " " + item.title + "：" + item.summary,
         item.passed ? ui::pass_green : ui::fail_red});
  }
  out.overall = "整体：" + std::to_string(report.check.passed_count) + "/" +
                std::to_string(report.check.total) +
                " 项通过（RG0 为相对光谱简化评估，假设与局限见判定报告 notes）";
  return out;
}

namespace {

void draw_text(const ColouredText& text) {
  if (text.colour) {
    ui::coloured_label(text.text, *text.colour);
  } else {
    ui::label(text.text);
  }
}

void draw_cell(const ColouredText& text) {
  if (text.colour) {
    ui::coloured_cell_label(text.text, *text.colour);
  } else {
    ui::cell_label(text.text);
  }
}

}  // namespace

void results_panel(const spectrum_lumora::StudioReport& report) {
  const ResultsText text = results_text(report);
  ui::strong_label("计算结果");
  // Cell padding of half the spacing on each side: 16 points between columns, 4 between rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 2.0f));
  if (ImGui::BeginTable("results_grid", 2,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX)) {
    for (const ResultRow& row : text.rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ui::cell_label(row.label);
      ImGui::TableSetColumnIndex(1);
      draw_cell(row.value);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  for (const ColouredText& warning : text.warnings) draw_text(warning);
  ui::vertical_space(8.0f);
  ui::strong_label("TUV 莱茵四项判定");
  for (const ColouredText& check : text.checks) draw_text(check);
  ui::small_text(text.overall);
}

}  // namespace lumora::app
