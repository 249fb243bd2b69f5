/*
 * Turns a StudioReport into display text and draws that text with Dear ImGui. The work is split in
 * two: results_text, panel_text and datasheet_text format figures into plain row structures
 * without drawing, and results_panel, details_panel and datasheet_figures lay those rows out in
 * tables. Text is rebuilt from the report at each draw, so no state is held here between frames.
 * Figures that depend on a panel are optional throughout: the builders return nothing or show a
 * dash when they are absent, and the drawing functions skip what they did not get. The drawing
 * functions must run inside an open ImGui window.
 */
#include "app/results_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/fonts.hpp"
#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_lumora/blue_light_story.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {
namespace {

using spectrum_display::ChromaticitySpace;
using spectrum_display::PrimarySet;
using spectrum_text::fixed;

// NTSC first, then BT.2020; the row labels in results_text name them in this order.
std::string coverage_text(const spectrum_colorimeter::CoveragePair& pair) {
  return fixed(pair.ntsc.coverage_percent, 1) + " % / " + fixed(pair.bt2020.coverage_percent, 1) +
         " %";
}

std::string xy_text(double x, double y) { return "(" + fixed(x, 4) + ", " + fixed(y, 4) + ")"; }

std::string cct_text(
    const std::expected<spectrum_display::CctDuv, spectrum_display::DisplayError>& cct) {
  // Any error gives this same text, whatever its code.
  if (!cct) return "超出 1000–100000 K";
  // Far from the locus a CCT means nothing: the Duv alone.
  return (cct->cct_k ? fixed(*cct->cct_k, 0) + " K" : std::string("—")) + "（Duv " +
         spectrum_text::fixed_signed(cct->duv, 4) + "）";
}

// Scientific notation, because a value such as 0.00085 would read 0.00 with two fixed decimals.
std::string kb_text(double kb_w_per_lm) {
  return spectrum_text::scientific(kb_w_per_lm, 2) + " W/lm";
}

std::string percent(double value) { return fixed(value, 1) + " %"; }

// The panel primaries' overlap with the references most quoted for displays, in xy.
std::string panel_coverage_summary(const spectrum_display::PanelAnalysis& panel) {
  using spectrum_display::ReferenceId;
  std::string text;
  // The order of the summary is the order of panel.coverage. The result is empty if no row passes
  // both filters.
  for (const auto& row : panel.coverage) {
    if (row.primaries != PrimarySet::panel || row.space != ChromaticitySpace::xy) continue;
    if (row.reference != ReferenceId::srgb && row.reference != ReferenceId::dci_p3 &&
        row.reference != ReferenceId::bt2020) {
      continue;
    }
    if (!text.empty()) text += " · ";
    text += short_reference_name(row.reference) + " " + percent(row.coverage.overlap_percent);
  }
  return text;
}

void draw_text(const ColouredText& text) {
  if (text.colour) {
    ui::coloured_label(text.text, *text.colour);
  } else {
    ui::label(text.text);
  }
}

void draw_cell(const ColouredText& text) {
  if (text.colour) {
    ui::coloured_label(text.text, *text.colour);
  } else {
    ui::label(text.text);
  }
}

// Two columns: labels as wide as their text, values taking the rest. The id must be unique within
// its window, since ImGui keys table state on it.
void rows_table(const char* id, const std::vector<ResultRow>& rows) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 2.0f));
  if (ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    for (const ResultRow& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ui::cell_label(row.label);
      ImGui::TableSetColumnIndex(1);
      draw_cell(row.value);
    }
    ImGui::EndTable();
  }
  // Popped outside the if: the push happened whether or not BeginTable returned true, whereas
  // EndTable may be called only when it did.
  ImGui::PopStyleVar();
}

// `area` picks the area ratios instead of the overlaps. Both sets share the headers and the
// reference names.
void coverage_table(const char* id, const std::vector<CoverageLine>& lines, bool area) {
  static constexpr std::array<const char*, 5> headers{"参考色域", "通道 xy", "通道 u′v′", "面板 xy",
                                                      "面板 u′v′"};
  // Each column as wide as its widest text, measured here: fitted by the table instead, a column
  // of right-aligned numbers never grows past the width it first had (often none, when the table
  // first appeared out of view), since the numbers are moved back inside it.
  std::array<float, 5> widths{};
  for (std::size_t c = 0; c < headers.size(); ++c) {
    note_text(headers[c]);
    widths[c] = ImGui::CalcTextSize(headers[c]).x;
  }
  for (const CoverageLine& line : lines) {
    note_text(line.reference);
    widths[0] = std::max(widths[0], ImGui::CalcTextSize(line.reference.c_str()).x);
    // The drawing loop below must pick the same array, or the widths would belong to other texts.
    const auto& values = area ? line.area_ratio : line.overlap;
    for (std::size_t c = 0; c < values.size(); ++c) {
      note_text(values[c]);
      // Column 0 holds the reference name, so value c belongs to table column c + 1.
      widths[c + 1] = std::max(widths[c + 1], ImGui::CalcTextSize(values[c].c_str()).x);
    }
  }
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 2.0f));
  if (ImGui::BeginTable(id, 5,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg |
                            ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_NoPadOuterX)) {
    for (std::size_t c = 0; c < headers.size(); ++c) {
      ImGui::TableSetupColumn(headers[c], ImGuiTableColumnFlags_WidthFixed, widths[c]);
    }
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (std::size_t c = 0; c < headers.size(); ++c) {
      ImGui::TableSetColumnIndex(static_cast<int>(c));
      ui::cell_label(headers[c]);
    }
    for (const CoverageLine& line : lines) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ui::cell_label(line.reference);
      const auto& values = area ? line.area_ratio : line.overlap;
      for (std::size_t c = 0; c < values.size(); ++c) {
        ImGui::TableSetColumnIndex(static_cast<int>(c + 1));
        // Right-aligned, so the decimal points line up.
        const float width = ImGui::CalcTextSize(values[c].c_str()).x;
        // Shifts the cursor by the unused width: a 45 px text in a 60 px column starts 15 px in.
        // The shift is never negative, because the column width is the maximum over these same
        // strings.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + widths[c + 1] - width);
        ui::cell_label(values[c]);
      }
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

// Label, backlight and panel white in columns as wide as their widest text.
void datasheet_table(const std::vector<DatasheetRow>& rows) {
  static constexpr std::array<const char*, 3> headers{"", "背光白", "面板白"};
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 2.0f));
  // No measured widths are needed as in coverage_table: the texts are left-aligned, so the table
  // can fit its columns to them.
  if (ImGui::BeginTable("datasheet", 3,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg |
                            ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_NoPadOuterX)) {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (std::size_t c = 0; c < headers.size(); ++c) {
      ImGui::TableSetColumnIndex(static_cast<int>(c));
      ui::cell_label(headers[c]);
    }
    for (const DatasheetRow& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ui::cell_label(row.label);
      ImGui::TableSetColumnIndex(1);
      ui::cell_label(row.backlight);
      ImGui::TableSetColumnIndex(2);
      ui::cell_label(row.white);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

}  // namespace

std::string short_reference_name(spectrum_display::ReferenceId id) {
  using spectrum_display::ReferenceId;
  // No default label, so a compiler that checks switches can point out an enumerator added later.
  // The empty string below covers values outside the enumeration.
  switch (id) {
    case ReferenceId::srgb:
      return "sRGB";
    case ReferenceId::dci_p3:
      return "DCI-P3";
    case ReferenceId::adobe_rgb:
      return "Adobe RGB";
    case ReferenceId::ntsc:
      return "NTSC";
    case ReferenceId::bt2020:
      return "BT.2020";
  }
  return "";
}

std::string risk_group_text(spectrum_display::RiskGroup group) {
  return spectrum_lumora::risk_group_name(group);
}

std::vector<ColouredText> grouped_warnings(const spectrum_lumora::StudioReport& report) {
  // Each distinct text with the channels that raised it, in first-seen order.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  auto add = [&](std::string text, const char* channel) {
    // Drops a leading bracketed tag so that the same message from two channels compares equal: in
    // "[B] text" the "] " is found at 2 and four characters go, leaving "text". Without a closing
    // "] " the message stays as it is.
    if (text.starts_with("[")) {
      if (const auto close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
    }
    // A linear search over a vector rather than a map, which keeps the first-seen order.
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& group) { return group.first == text; });
    if (found == groups.end()) {
      groups.push_back({std::move(text), {}});
      // push_back may have moved the elements, so the iterator has to be taken again.
      found = std::prev(groups.end());
    }
    // A null channel adds the text without naming a source. The second test keeps a channel from
    // being listed twice when it repeats a message.
    if (channel != nullptr &&
        std::find(found->second.begin(), found->second.end(), channel) == found->second.end()) {
      found->second.push_back(channel);
    }
  };
  // This order decides both the order of the messages and that of the channel names in a shared
  // prefix.
  for (const std::string& w : report.blue.warnings) add(w, "蓝");
  for (const std::string& w : report.green.warnings) add(w, "绿");
  for (const std::string& w : report.channels.warnings) add(w, nullptr);

  std::vector<ColouredText> out;
  for (const auto& [text, channels] : groups) {
    std::string who;
    for (const std::string& c : channels) who += (who.empty() ? "" : "、") + c;
    // Two sources read "蓝、绿通道：". A group without any came only from the filter warnings; if a
    // channel raised the same text, the channel prefix wins.
    const std::string prefix = who.empty() ? "滤光片：" : who + "通道：";
    out.push_back({"⚠ " + prefix + text, ui::warning_amber});
  }
  return out;
}

// Fills everything results_panel shows plus the detail rows used by details_panel. The row order
// on screen is the order of the calls below.
ResultsText results_text(const spectrum_lumora::StudioReport& report) {
  ResultsText out;
  auto key = [&](std::string label, std::string value, std::optional<ui::Rgb> colour = {}) {
    out.key_rows.push_back({std::move(label), {std::move(value), colour}});
  };
  auto detail = [&](std::string label, std::string value) {
    out.detail_rows.push_back({std::move(label), {std::move(value), std::nullopt}});
  };

  key("占比模式", report.mode);
  // Shares need not add up to 1: 2, 3 and 5 read 20.0, 30.0 and 50.0 %. Their sum must not be
  // zero. Each is rounded by itself, so equal shares show 33.3 three times, which adds up to 99.9.
  const double total = std::accumulate(report.shares.begin(), report.shares.end(), 0.0);
  auto share = [&](std::size_t i) { return percent(report.shares[i] / total * 100.0); };
  key("份额 B : G : R", share(0) + " : " + share(1) + " : " + share(2));
  key("白光 xy（不过 CF）", xy_text(report.white_xy[0], report.white_xy[1]));
  const bool uv_target = report.target.space == spectrum_lumora::TargetSpace::uv;
  const std::string tolerance =
      (uv_target ? "Δu′v′ ≤ " : "±") + spectrum_text::shortest(report.target.tolerance);
  // Which white was aimed at, when it is the panel's rather than the backlight's own.
  const char* aimed =
      report.target.of == spectrum_lumora::TargetWhite::panel ? "面板白目标" : "目标";
  // The inner parentheses are required: they make a std::string first, whereas `aimed` and a
  // literal are both pointers and cannot be added.
  const std::string target_label =
      aimed + (" (" + fixed(report.target.x, 3) + ", " + fixed(report.target.y, 3) + ") ") +
      tolerance;
  // The verdict is taken from the report, not worked out again from the rounded figures shown.
  if (report.target_hit) {
    key(target_label, "✓ 命中", ui::pass_green);
  } else {
    key(target_label, "✗ 未命中", ui::fail_red);
  }
  if (const auto& panel = report.panel) {
    key("背光 CCT", cct_text(panel->backlight.cct));
    key("面板色域（xy 重叠）", panel_coverage_summary(*panel));
    // The screen's group, named as such: the judgement beside it has its own blue-light verdict.
    key("K_B 蓝光危害", kb_text(panel->backlight.kb_w_per_lm) + " · 屏幕 " +
                            risk_group_text(panel->blue_light.risk_group));
  } else {
    // Without a panel the hazard figure comes from the check's own metrics, and there is no risk
    // group to add.
    key("K_B 蓝光危害", kb_text(report.check.metrics.kb_blue_hazard));
  }

  const auto& channels = report.channels;
  // The 0.1 is literal text and the verdict comes from quad_triggered, so a change of threshold
  // has to be made here as well.
  detail("四点触发（R 通道蓝峰比）", fixed(channels.r_blue_peak_ratio, 3) + "（阈值 0.1）→ " +
                                         (channels.quad_triggered ? "触发" : "未触发"));
  // The two gamuts are shown only as a pair, and the expansion row only beneath them.
  if (channels.coverage_three && channels.coverage_four) {
    detail("三点色域 NTSC / BT.2020", coverage_text(*channels.coverage_three));
    detail("四点色域 NTSC / BT.2020", coverage_text(*channels.coverage_four));
    if (const auto& quad = channels.quad_effect) {
      // Growth relative to the triangle: 0.112 to 0.1176 is a ratio of 1.05, shown as 5.0 %. The
      // triangle's area must not be zero.
      detail("色域扩展（B2 出三角形）",
             "面积 " + fixed(quad->tri_area, 6) + " → " + fixed(quad->quad_area, 6) + "（" +
                 spectrum_text::fixed_signed((quad->quad_area / quad->tri_area - 1.0) * 100.0, 1) +
                 " %）");
    }
  }

  out.warnings = grouped_warnings(report);
  for (const auto& item : report.check.checks) {
    out.checks.push_back(
        {std::string(item.passed ? "✓" : "✗") + " " + item.title + "：" + item.summary,
         item.passed ? ui::pass_green : ui::fail_red});
  }
  out.overall = "整体：" + std::to_string(report.check.passed_count) + "/" +
                std::to_string(report.check.total) +
                " 项通过（RG0 为相对光谱简化评估，假设与局限见判定报告 notes）";
  const spectrum_lumora::BlueLightStory story = spectrum_lumora::blue_light_story(report);
  // Each figure gives two lines, a coloured one and its meaning without a colour. results_panel
  // tells them apart by that missing colour and sets the second in small text.
  const auto add_figure = [&](const spectrum_lumora::BlueLightFigure& figure) {
    out.blue_light.push_back({figure.figure, figure.passed ? ui::pass_green : ui::fail_red});
    out.blue_light.push_back({figure.meaning, std::nullopt});
  };
  add_figure(story.relative);
  if (story.display) add_figure(*story.display);
  return out;
}

std::string reference_white_label(spectrum_display::ReferenceWhite white) {
  using spectrum_display::ReferenceWhite;
  switch (white) {
    case ReferenceWhite::d65:
      return "D65";
    case ReferenceWhite::d50:
      return "D50";
    case ReferenceWhite::dci:
      return "DCI";
    case ReferenceWhite::k9300:
      return "9300 K";
  }
  return "";
}

// Rounds to a whole number and puts a space before every group of three digits counted from the
// right: 1234567 becomes "1 234 567".
std::string grouped_integer(double value) {
  const std::string digits = fixed(std::abs(value), 0);
  // The sign is decided after rounding, so -0.4 reads "0" and not "-0".
  std::string out = value < 0 && digits != "0" ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The test on i keeps a six-digit number from starting with a space, as 6 is itself a multiple
    // of 3.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// Empty without a panel, and also when the panel carries none of these figures, so the caller can
// leave the section out entirely.
std::optional<DatasheetText> datasheet_text(const spectrum_lumora::StudioReport& report) {
  if (!report.panel) return std::nullopt;
  const spectrum_display::PanelAnalysis& panel = *report.panel;
  DatasheetText out;
  const auto& back = panel.backlight;
  const auto& white = panel.white;
  // One row from a figure of each white, either of which may be absent.
  auto both = [&](std::string label, const auto& of_backlight, const auto& of_white, auto text) {
    // `text` runs only for a figure that is present. It must return std::string, so that the dash
    // converts to the same type.
    out.rows.push_back({std::move(label), of_backlight ? text(*of_backlight) : "—",
                        of_white ? text(*of_white) : "—"});
  };
  // One white with figures is enough to show the rows; the other column then holds dashes.
  if (back.alpha_opic || white.alpha_opic) {
    using spectrum_display::AlphaOpic;
    using Figures = spectrum_display::AlphaOpicFigures;
    auto radiance = [](const Figures& f, AlphaOpic a) {
      // The enumerator is the array index, so the order of AlphaOpic and that of the radiances
      // must stay in step.
      return fixed(f.radiance_w_m2_sr[static_cast<std::size_t>(a)], 3);
    };
    both("褪黑素 DER（D65 为 1）", back.alpha_opic, white.alpha_opic,
         [](const Figures& f) { return fixed(f.melanopic_der, 3); });
    both("褪黑素 EDL", back.alpha_opic, white.alpha_opic,
         [](const Figures& f) { return fixed(f.melanopic_edl_cd_m2, 1) + " cd/m²"; });
    both("褪黑素光效 K_mel,v", back.alpha_opic, white.alpha_opic,
         [](const Figures& f) { return fixed(f.melanopic_elr_mw_per_lm, 3) + " mW/lm"; });
    both("α-opic 辐亮度 S / M / L 锥（W·m⁻²·sr⁻¹）", back.alpha_opic, white.alpha_opic,
         [&](const Figures& f) {
           return radiance(f, AlphaOpic::s_cone) + " / " + radiance(f, AlphaOpic::m_cone) + " / " +
                  radiance(f, AlphaOpic::l_cone);
         });
    both("α-opic 辐亮度 视杆 / 褪黑素（W·m⁻²·sr⁻¹）", back.alpha_opic, white.alpha_opic,
         [&](const Figures& f) {
           return radiance(f, AlphaOpic::rhodopic) + " / " + radiance(f, AlphaOpic::melanopic);
         });
  }
  if (back.blue_ratios || white.blue_ratios) {
    using Ratios = spectrum_display::BlueRatios;
    both("Blue Light Ratio（TÜV 南德）", back.blue_ratios, white.blue_ratios, [](const Ratios& r) {
      // A missing grade is itself a result: the text then says that the ratio lies above the
      // highest grade, 25 %.
      return percent(r.blue_light_ratio_percent) +
             (r.blue_light_ratio_grade_percent
                  ? "（" + fixed(*r.blue_light_ratio_grade_percent, 0) + " % 级）"
                  : std::string("（高于 25 %，无等级）"));
    });
    both("415–455 nm 占 400–500 nm", back.blue_ratios, white.blue_ratios, [](const Ratios& r) {
      // A second way to a dash: the ratios exist but this share does not.
      return r.harmful_blue_share_percent ? percent(*r.harmful_blue_share_percent)
                                          : std::string("—");
    });
  }
  if (const auto& tolerance = panel.white_tolerance) {
    auto distance = [](const spectrum_display::WhiteDistance& d) {
      return fixed(d.delta_uv, 4) + "（" + fixed(d.jncd, 1) + " JNCD）";
    };
    out.rows.push_back({"Δu′v′ 距目标", distance(tolerance->backlight_from_target),
                        distance(tolerance->white_from_target)});
    out.rows.push_back({"Δu′v′ 距 " + reference_white_label(tolerance->reference),
                        distance(tolerance->backlight_from_reference),
                        distance(tolerance->white_from_reference)});
  }
  // Two levels of optional. An empty outer one means no volume was asked for and adds no row; an
  // empty inner one means it could not be computed, which gets a row with the reason.
  if (const auto& asked = panel.colour_volume) {
    if (const auto& volume = *asked) {
      out.volume_rows.push_back(
          {"色彩体积（CIELAB，D50）", {grouped_integer(volume->volume), std::nullopt}});
      std::string names;
      std::string shares;
      for (const auto& c : volume->coverage) {
        // Names and shares grow together in one loop, so the nth percentage belongs to the nth
        // name in the label.
        names += (names.empty() ? "" : " / ") + short_reference_name(c.reference);
        shares += (shares.empty() ? "" : " / ") + percent(c.coverage_percent);
      }
      out.volume_rows.push_back({"体积覆盖 " + names, {shares, std::nullopt}});
    } else {
      out.volume_rows.push_back(
          {"色彩体积（CIELAB，D50）", {"—（面板白点的 X 或 Z 不为正）", std::nullopt}});
    }
  }
  if (out.rows.empty() && out.volume_rows.empty()) return std::nullopt;
  return out;
}

std::optional<PanelText> panel_text(const spectrum_lumora::StudioReport& report) {
  if (!report.panel) return std::nullopt;
  const spectrum_display::PanelAnalysis& panel = *report.panel;
  PanelText out;
  auto row = [&](std::string label, std::string value, std::optional<ui::Rgb> colour = {}) {
    out.rows.push_back({std::move(label), {std::move(value), colour}});
  };
  row("背光 CCT / Duv", cct_text(panel.backlight.cct));
  row("背光光视效能 LER", fixed(panel.backlight.ler_lm_per_w, 1) + " lm/W");
  row("K_B", kb_text(panel.backlight.kb_w_per_lm));
  const auto& blue = panel.blue_light;
  std::string lb = fixed(blue.radiance_w_m2_sr, 3) + " W·m⁻²·sr⁻¹（" +
                   fixed(blue.luminance_cd_m2, 0) + " cd/m²）→ " + risk_group_text(blue.risk_group);
  // The viewing time is added only where the report gives a limit.
  if (blue.max_viewing_s) lb += "，允许注视 " + fixed(*blue.max_viewing_s, 0) + " s";
  // Any group other than exempt turns the row red.
  row("蓝光辐亮度 L_B", lb,
      blue.risk_group == spectrum_display::RiskGroup::exempt ? std::nullopt
                                                             : std::optional(ui::fail_red));
  row("面板白点 xy", xy_text(panel.white.xy.x, panel.white.xy.y));
  row("面板白点 CCT", cct_text(panel.white.cct));
  auto primary = [&](const char* label, const spectrum_display::PanelPrimary& p) {
    // A primary without a chromaticity has no luminance shown either; the text says that nothing
    // is transmitted.
    row(label, p.xy ? xy_text(p.xy->x, p.xy->y) + " · Y " + percent(p.relative_luminance * 100.0)
                    : "无透过");
  };
  primary("面板 R", panel.r);
  primary("面板 G", panel.g);
  primary("面板 B", panel.b);
  row("CF 效率", percent(panel.cf_efficiency * 100.0));

  // Driven by the fixed list of references, not by the coverage rows, so each reference gets a
  // line and missing combinations stay dashes.
  for (const auto& reference : spectrum_display::reference_gamuts) {
    CoverageLine line{
        short_reference_name(reference.id), {"—", "—", "—", "—"}, {"—", "—", "—", "—"}};
    for (const auto& c : panel.coverage) {
      if (c.reference != reference.id) continue;
      // Channel xy is 0, channel u′v′ 1, panel xy 2 and panel u′v′ 2 + 1 = 3. This must match the
      // headers in coverage_table, where column 0 is the reference name.
      const std::size_t column =
          (c.primaries == PrimarySet::panel ? 2 : 0) + (c.space == ChromaticitySpace::uv ? 1 : 0);
      line.overlap[column] = percent(c.coverage.overlap_percent);
      line.area_ratio[column] = percent(c.coverage.area_ratio_percent);
    }
    out.coverage.push_back(std::move(line));
  }
  return out;
}

void results_panel(const spectrum_lumora::StudioReport& report) {
  const ResultsText text = results_text(report);
  // Figures on the left, judgements on the right. The weights 1.15 and 1.0 give the left side
  // about 53 % of the width.
  if (ImGui::BeginTable("figures_and_checks", 2,
                        ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_BordersInnerV)) {
    ImGui::TableSetupColumn("figures", ImGuiTableColumnFlags_WidthStretch, 1.15f);
    ImGui::TableSetupColumn("checks", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ui::heading("计算结果");
    rows_table("key_figures", text.key_rows);
    ImGui::TableSetColumnIndex(1);
    ui::heading("TUV 莱茵四项判定");
    for (const ColouredText& check : text.checks) draw_text(check);
    ui::small_text(text.overall);
    ui::vertical_space(4.0f);
    ui::label("蓝光：两种口径");
    for (const ColouredText& line : text.blue_light) {
      if (line.colour) {
        draw_text(line);
      } else {
        ui::small_text(line.text);
      }
    }
    for (const ColouredText& warning : text.warnings) draw_text(warning);
    ImGui::EndTable();
  }
}

void details_panel(const spectrum_lumora::StudioReport& report) {
  // Without a panel this whole section is left out, header included; the channel details below do
  // not depend on it.
  if (const auto panel = panel_text(report)) {
    if (ui::collapsing_header("面板分析", true)) {
      rows_table("panel_rows", panel->rows);
      ui::vertical_space(4.0f);
      ui::label("色域覆盖（重叠 %）");
      coverage_table("coverage_overlap", panel->coverage, false);
      note_text("面积比 %");
      if (ImGui::TreeNode("面积比 %")) {
        // Same lines as above with the other set of values; the separate id keeps the two tables'
        // state apart.
        coverage_table("coverage_area", panel->coverage, true);
        // TreePop belongs inside the if, since TreeNode pushes only when it returns true.
        ImGui::TreePop();
      }
    }
  }
  if (ui::collapsing_header("通道与色域细节", false)) {
    // The text is built only while the section is open. The temporary lives until the call ends,
    // so passing a reference to its rows is valid.
    rows_table("detail_rows", results_text(report).detail_rows);
  }
}

void datasheet_figures(const spectrum_lumora::StudioReport& report) {
  const auto datasheet = datasheet_text(report);
  if (!datasheet) return;
  ui::vertical_space(4.0f);
  // Either table can be empty on its own; datasheet_text guarantees that at least one has rows.
  if (!datasheet->volume_rows.empty()) rows_table("volume_rows", datasheet->volume_rows);
  if (!datasheet->rows.empty()) datasheet_table(datasheet->rows);
}

}  // namespace lumora::app
