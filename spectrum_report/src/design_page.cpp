#include "spectrum_report/design_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "spectrum_display/colour_volume.hpp"
#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_display/white_tolerance.hpp"
#include "spectrum_lumora/blue_light_story.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/markup.hpp"
#include "svg.hpp"

namespace spectrum_report {
namespace {

using spectrum_text::fixed;
using spectrum_text::markup_escaped;

// How a figure is shown; also written into the page so that a reader can check it.
struct Shown {
  enum Kind { fixed_point, scientific, significant } kind = fixed_point;
  int digits = 4;
  double scale = 1;
};

std::string format_key(const Shown& shown) {
  static constexpr const char* names[] = {"fixed", "sci", "sig"};
  return fmt::format("{}:{}", names[shown.kind], shown.digits);
}

std::string shown_text(double value, const Shown& shown) {
  const double v = value * shown.scale;
  switch (shown.kind) {
    case Shown::fixed_point:
      return fixed(v, shown.digits);
    case Shown::scientific:
      return spectrum_text::scientific(v, shown.digits);
    case Shown::significant:
      return spectrum_text::significant(v, shown.digits);
  }
  return "";
}

// A figure of the JSON report at `pointer`, shown as `shown` says.
std::string figure(std::string_view pointer, double value, Shown shown) {
  if (!std::isfinite(value)) return "—";
  return fmt::format(
      R"(<span class="n" data-key="{}" data-value="{}" data-format="{}"{}>{}</span>)", pointer,
      spectrum_text::shortest_with_fraction(value), format_key(shown),
      shown.scale == 1 ? "" : fmt::format(R"( data-scale="{}")", shown.scale),
      shown_text(value, shown));
}

constexpr Shown four{Shown::fixed_point, 4};
constexpr Shown percent_of_one{Shown::fixed_point, 1, 100};
constexpr Shown one_decimal{Shown::fixed_point, 1};

std::string row(std::string_view label, std::string_view value) {
  return fmt::format("<tr><th>{}</th><td>{}</td></tr>\n", label, value);
}

std::string xy_pair(std::string_view pointer, double x, double y) {
  return "(" + figure(std::string(pointer) + "/0", x, four) + ", " +
         figure(std::string(pointer) + "/1", y, four) + ")";
}

std::string inputs_section(const DesignPage& page) {
  const auto& input = page.input;
  const auto& report = page.report;
  std::string rows;
  rows += row("蓝光通道峰值", figure("/blue/peak_nm", report.blue.peak_nm, one_decimal) + " nm，" +
                                  figure("/blue/current_ma", report.blue.current_ma, one_decimal) +
                                  " mA");
  rows += row("绿光通道峰值",
              figure("/green/peak_nm", report.green.peak_nm, one_decimal) + " nm，" +
                  figure("/green/current_ma", report.green.current_ma, one_decimal) + " mA");
  rows += row("红光通道", input.overrides.red ? "替换的红光光谱" : "内置 KSF 荧光粉光谱");
  std::string filters;
  const std::pair<const char*, const std::optional<std::vector<double>>*> replaced[] = {
      {"CF_R", &input.overrides.cf_r},
      {"CF_G", &input.overrides.cf_g},
      {"CF_B", &input.overrides.cf_b}};
  for (const auto& [name, values] : replaced) {
    filters += fmt::format("{}{} {}", filters.empty() ? "" : "，", name, *values ? "替换" : "内置");
  }
  rows += row("彩色滤光片", filters);
  const double total = std::accumulate(report.shares.begin(), report.shares.end(), 0.0);
  rows += row("占比模式", markup_escaped(report.mode));
  rows += row(
      "份额 B : G : R",
      figure("/shares/0", report.shares[0], Shown{Shown::fixed_point, 1, 100 / total}) + " % : " +
          figure("/shares/1", report.shares[1], Shown{Shown::fixed_point, 1, 100 / total}) +
          " % : " +
          figure("/shares/2", report.shares[2], Shown{Shown::fixed_point, 1, 100 / total}) + " %");
  const std::string target_xy = "(" + figure("/target/x", report.target.x, four) + ", " +
                                figure("/target/y", report.target.y, four) + ")";
  rows +=
      row("目标白点",
          report.target.space == spectrum_lumora::TargetSpace::uv
              ? target_xy + "，u′v′ 圆 Δu′v′ ≤ " + spectrum_text::shortest(report.target.tolerance)
              : target_xy + " ± " + spectrum_text::shortest(report.target.tolerance));
  if (input.panel) {
    rows += row("屏幕亮度", spectrum_text::shortest(input.panel->luminance_cd_m2) + " cd/m²");
    rows += row("面板透过率", input.panel->transmission ? "给定" : "1（未给定）");
  }
  return "<h2>设计输入</h2>\n<table class=\"kv\">\n" + rows + "</table>\n";
}

std::string white_section(const DesignPage& page) {
  const auto& report = page.report;
  std::string rows;
  rows += row("白光 xy（不过 CF）", xy_pair("/white_xy", report.white_xy[0], report.white_xy[1]));
  rows += row("命中目标", report.target_hit ? R"(<span class="pass">✓ 命中</span>)"
                                            : R"(<span class="fail">✗ 未命中</span>)");
  return "<h2>白光光谱</h2>\n<figure>" + spectrum_svg(report) +
         "<figcaption><span class=\"sw\" style=\"background:#111\"></span>白光 "
         "<span class=\"sw\" style=\"background:#185fa5\"></span>蓝通道 "
         "<span class=\"sw\" style=\"background:#3b6d11\"></span>绿通道 "
         "<span class=\"sw\" "
         "style=\"background:#a32d2d\"></span>红通道（各按份额计入白光，白光峰值为 1）"
         "</figcaption></figure>\n<table class=\"kv\">\n" +
         rows + "</table>\n";
}

std::string diagrams_section(const DesignPage& page) {
  std::string legend =
      "<span class=\"sw\" style=\"background:#111\"></span>面板基色 "
      "<span class=\"sw dash\" style=\"border-color:#555\"></span>通道基色 R1-G1-B1 "
      "<span class=\"sw\" style=\"background:#2ca02c\"></span>目标 ○ 背光白点 ◆ 面板白点 ";
  if (page.report.target.space == spectrum_lumora::TargetSpace::uv) {
    // Said once: the green curve is a circle in u′v′ and only its image in xy.
    legend = "<span class=\"sw\" style=\"background:#2ca02c\"></span>目标 Δu′v′ ≤ " +
             spectrum_text::shortest(page.report.target.tolerance) +
             "（u′v′ 图中为圆，xy 图中为该圆的像） ○ 背光白点 ◆ 面板白点 ";
  }
  static constexpr const char* colours[] = {"#7f7f7f", "#c58a1b", "#7b52ab", "#a0a0a0", "#1f77b4"};
  for (std::size_t r = 0; r < spectrum_display::reference_gamuts.size(); ++r) {
    legend += fmt::format("<span class=\"sw dash\" style=\"border-color:{}\"></span>{} ",
                          colours[r], markup_escaped(spectrum_display::reference_gamuts[r].name));
  }
  if (page.tolerance)
    legend += "<span class=\"sw\" style=\"background:#d62728\"></span>容差样本白点";
  return "<h2>色度图</h2>\n<div class=\"pair\"><figure>" + chromaticity_svg(Diagram::xy, page) +
         "<figcaption>CIE 1931 xy</figcaption></figure><figure>" +
         chromaticity_svg(Diagram::uv, page) +
         "<figcaption>CIE 1976 u′v′</figcaption></figure></div>\n<p class=\"legend\">" + legend +
         "</p>\n";
}

std::string coverage_section(const spectrum_display::PanelAnalysis& panel) {
  using spectrum_display::ChromaticitySpace;
  using spectrum_display::PrimarySet;
  std::string out =
      "<h2>色域覆盖</h2>\n<p>重叠：参考色域落在基色三角形内的份额；面积比：三角形面积 / "
      "参考色域面积。</p>\n<table class=\"grid\">\n<tr><th>参考色域</th><th>通道 xy</th><th>通道 "
      "u′v′</th><th>面板 xy</th><th>面板 u′v′</th></tr>\n";
  for (const auto& reference : spectrum_display::reference_gamuts) {
    std::array<std::string, 4> cells{"—", "—", "—", "—"};
    for (std::size_t i = 0; i < panel.coverage.size(); ++i) {
      const auto& c = panel.coverage[i];
      if (c.reference != reference.id) continue;
      const std::size_t column =
          (c.primaries == PrimarySet::panel ? 2 : 0) + (c.space == ChromaticitySpace::uv ? 1 : 0);
      const std::string at = fmt::format("/panel/coverage/{}/", i);
      cells[column] =
          figure(at + "overlap_percent", c.coverage.overlap_percent, one_decimal) +
          " % <small>面积比 " +
          figure(at + "area_ratio_percent", c.coverage.area_ratio_percent, one_decimal) +
          " %</small>";
    }
    out += "<tr><th>" + markup_escaped(reference.name) + "</th>";
    for (const auto& cell : cells) out += "<td>" + cell + "</td>";
    out += "</tr>\n";
  }
  return out + "</table>\n";
}

std::string cct(
    std::string_view at,
    const std::expected<spectrum_display::CctDuv, spectrum_display::DisplayError>& value) {
  if (!value) return "超出 1000–100000 K";
  const std::string duv = figure(std::string(at) + "/duv", value->duv, four);
  // Far from the Planckian locus a CCT means nothing: only the Duv is given.
  if (!value->cct_k) return "—（Duv " + duv + "，离普朗克轨迹过远，无相关色温）";
  return figure(std::string(at) + "/cct_k", *value->cct_k, Shown{Shown::fixed_point, 0}) +
         " K（Duv " + duv + "）";
}

std::string panel_section(const spectrum_display::PanelAnalysis& panel) {
  std::string rows;
  rows +=
      row("背光 u′v′", "(" + figure("/panel/backlight/uv/0", panel.backlight.uv.u, four) + ", " +
                           figure("/panel/backlight/uv/1", panel.backlight.uv.v, four) + ")");
  rows += row("背光 CCT", cct("/panel/backlight", panel.backlight.cct));
  rows += row(
      "背光光视效能 LER",
      figure("/panel/backlight/ler_lm_per_w", panel.backlight.ler_lm_per_w, one_decimal) + " lm/W");
  rows += row("K_B", figure("/panel/backlight/kb_w_per_lm", panel.backlight.kb_w_per_lm,
                            Shown{Shown::scientific, 3}) +
                         " W/lm");
  rows += row("面板白点 xy", xy_pair("/panel/white/xy", panel.white.xy.x, panel.white.xy.y));
  rows += row("面板白点 CCT", cct("/panel/white", panel.white.cct));
  const std::pair<const char*, const spectrum_display::PanelPrimary*> primaries[] = {
      {"r", &panel.r}, {"g", &panel.g}, {"b", &panel.b}};
  for (const auto& [key, primary] : primaries) {
    const std::string at = std::string("/panel/primaries/") + key;
    rows += row(fmt::format("面板 {}", key[0] == 'r'   ? "R"
                                       : key[0] == 'g' ? "G"
                                                       : "B"),
                primary->xy ? xy_pair(at + "/xy", primary->xy->x, primary->xy->y) + " · Y " +
                                  figure(at + "/relative_luminance", primary->relative_luminance,
                                         percent_of_one) +
                                  " %"
                            : "无透过");
  }
  rows +=
      row("CF 效率", figure("/panel/cf_efficiency", panel.cf_efficiency, percent_of_one) + " %");
  return "<h2>面板</h2>\n<table class=\"kv\">\n" + rows + "</table>\n";
}

// A cell of the datasheet table: the figure, or "—" when that white has none.
std::string cell(const std::optional<std::string>& shown) {
  return "<td>" + shown.value_or("—") + "</td>";
}

// The α-opic figures and blue-light shares of the backlight and the panel white side by side, as
// the JSON report holds them under /panel/backlight and /panel/white; "" when neither has any.
std::string light_rows(const spectrum_display::PanelAnalysis& panel) {
  using spectrum_display::AlphaOpicFigures;
  using spectrum_display::BlueRatios;
  const std::pair<const char*, const std::optional<AlphaOpicFigures>*> alpha[] = {
      {"/panel/backlight", &panel.backlight.alpha_opic}, {"/panel/white", &panel.white.alpha_opic}};
  const std::pair<const char*, const std::optional<BlueRatios>*> blue[] = {
      {"/panel/backlight", &panel.backlight.blue_ratios},
      {"/panel/white", &panel.white.blue_ratios}};
  std::string rows;
  const auto alpha_row = [&](std::string_view label, std::string_view key,
                             double AlphaOpicFigures::*member, Shown shown) {
    rows += fmt::format("<tr><th>{}</th>", label);
    for (const auto& [at, figures] : alpha) {
      rows += cell(*figures ? std::optional(figure(fmt::format("{}/alpha_opic/{}", at, key),
                                                   (**figures).*member, shown))
                            : std::nullopt);
    }
    rows += "</tr>\n";
  };
  if (panel.backlight.alpha_opic || panel.white.alpha_opic) {
    alpha_row("亮度 (cd/m²)", "luminance_cd_m2", &AlphaOpicFigures::luminance_cd_m2,
              Shown{Shown::significant, 4});
    alpha_row("褪黑素效能 ELR (mW/lm)", "melanopic_elr_mw_per_lm",
              &AlphaOpicFigures::melanopic_elr_mw_per_lm, four);
    alpha_row("褪黑素日光效能比 DER", "melanopic_der", &AlphaOpicFigures::melanopic_der, four);
    alpha_row("褪黑素等效日光亮度 EDL (cd/m²)", "melanopic_edl_cd_m2",
              &AlphaOpicFigures::melanopic_edl_cd_m2, one_decimal);
    static constexpr const char* names[] = {"S 锥", "M 锥", "L 锥", "视杆", "褪黑素"};
    for (const auto a : spectrum_display::all_alpha_opic) {
      const auto index = static_cast<std::size_t>(a);
      rows += fmt::format("<tr><th>α-opic 辐亮度 {} (W·m⁻²·sr⁻¹)</th>", names[index]);
      for (const auto& [at, figures] : alpha) {
        rows += cell(*figures
                         ? std::optional(figure(fmt::format("{}/alpha_opic/radiance_w_m2_sr/{}", at,
                                                            spectrum_display::alpha_opic_key(a)),
                                                (**figures).radiance_w_m2_sr[index],
                                                Shown{Shown::significant, 4}))
                         : std::nullopt);
      }
      rows += "</tr>\n";
    }
  }
  if (panel.backlight.blue_ratios || panel.white.blue_ratios) {
    const auto blue_row = [&](std::string_view label, std::string_view key, const auto& value_of) {
      rows += fmt::format("<tr><th>{}</th>", label);
      for (const auto& [at, ratios] : blue) {
        std::optional<std::string> shown;
        if (*ratios) {
          if (const std::optional<double> value = value_of(**ratios)) {
            shown = figure(fmt::format("{}/blue_ratios/{}", at, key), *value,
                           Shown{Shown::fixed_point, 2});
          }
        }
        rows += cell(shown);
      }
      rows += "</tr>\n";
    };
    blue_row(
        "蓝光比例 400–500 nm / 全部 (%)", "blue_light_ratio_percent",
        [](const BlueRatios& r) -> std::optional<double> { return r.blue_light_ratio_percent; });
    blue_row("蓝光比例等级 (%)", "blue_light_ratio_grade_percent",
             [](const BlueRatios& r) { return r.blue_light_ratio_grade_percent; });
    blue_row("415–455 nm / 400–500 nm (%)", "harmful_blue_share_percent",
             [](const BlueRatios& r) { return r.harmful_blue_share_percent; });
  }
  return rows;
}

// Both whites' Δu′v′ and JNCDs from the target and from the reference white.
std::string white_tolerance_rows(const spectrum_display::WhiteTolerance& tolerance) {
  const auto distance = [](const std::string& at, const spectrum_display::WhiteDistance& d) {
    return "<td>" + figure(at + "/delta_uv", d.delta_uv, Shown{Shown::fixed_point, 5}) + "（" +
           figure(at + "/jncd", d.jncd, Shown{Shown::fixed_point, 2}) + " JNCD）</td>";
  };
  const std::string reference(spectrum_display::reference_white(tolerance.reference).key);
  return "<tr><th>Δu′v′ 距目标白点</th>" +
         distance("/panel/white_tolerance/backlight/from_target", tolerance.backlight_from_target) +
         distance("/panel/white_tolerance/white/from_target", tolerance.white_from_target) +
         "</tr>\n<tr><th>Δu′v′ 距参考白点 " + markup_escaped(reference) + "</th>" +
         distance("/panel/white_tolerance/backlight/from_reference",
                  tolerance.backlight_from_reference) +
         distance("/panel/white_tolerance/white/from_reference", tolerance.white_from_reference) +
         "</tr>\n";
}

// The CIELAB colour volume, its coverage of each reference and its gamut rings as numbers: per
// L* the volume up to it and the smallest and largest chroma radius over the hue sectors (each
// pointing at its sector in the JSON report).
std::string colour_volume_table(const std::optional<spectrum_display::ColourVolume>& volume) {
  if (!volume) {
    return "<p>面板白点的 X 或 Z 不为正，没有 CIELAB 色彩体积。</p>\n";
  }
  constexpr Shown whole{Shown::fixed_point, 0};
  std::string out = "<p>CIELAB 色彩体积（IEC 62977-3-5，D50，Bradford）：" +
                    figure("/panel/colour_volume/volume", volume->volume, whole) + "；覆盖 ";
  for (std::size_t i = 0; i < volume->coverage.size(); ++i) {
    const auto& c = volume->coverage[i];
    out += fmt::format("{}{} ", i == 0 ? "" : "，",
                       markup_escaped(spectrum_display::reference_gamut(c.reference).name)) +
           figure(fmt::format("/panel/colour_volume/coverage/{}/coverage_percent", i),
                  c.coverage_percent, one_decimal) +
           " %";
  }
  out +=
      "。</p>\n<table class=\"grid\">\n<tr><th>色域环 L*</th><th>至此 L* 的体积</th><th>色度半径 "
      "最小–最大</th></tr>\n";
  for (std::size_t r = 0; r < volume->rings.size(); ++r) {
    const auto& ring = volume->rings[r];
    const std::string at = fmt::format("/panel/colour_volume/rings/rings/{}/", r);
    const auto [low, high] = std::ranges::minmax_element(ring.radius);
    const auto index = [&](auto it) { return static_cast<std::size_t>(it - ring.radius.begin()); };
    out += "<tr><td>" + figure(at + "l_star", ring.l_star, whole) + "</td><td>" +
           figure(at + "volume", ring.volume, whole) + "</td><td>" +
           figure(at + fmt::format("radius/{}", index(low)), *low, one_decimal) + "–" +
           figure(at + fmt::format("radius/{}", index(high)), *high, one_decimal) + "</td></tr>\n";
  }
  return out + "</table>\n";
}

// The panel's datasheet figures, each part only when the request asked for it; nothing (the page
// as before) when it asked for none.
std::string datasheet_section(const spectrum_display::PanelAnalysis& panel) {
  const std::string light = light_rows(panel);
  if (light.empty() && !panel.white_tolerance && !panel.colour_volume) return "";
  std::string out = "<h2>规格书指标</h2>\n";
  if (!light.empty() || panel.white_tolerance) {
    out += "<table class=\"grid\">\n<tr><th></th><th>背光</th><th>面板白点</th></tr>\n" + light;
    if (panel.white_tolerance) out += white_tolerance_rows(*panel.white_tolerance);
    out += "</table>\n";
    if (panel.white_tolerance) {
      out += "<p>1 JNCD = Δu′v′ " + spectrum_text::shortest(spectrum_display::jncd_delta_uv) +
             "（VESA FPDM 2.0）。</p>\n";
    }
  }
  if (panel.colour_volume) out += colour_volume_table(*panel.colour_volume);
  return out;
}

std::string blue_light_section(const spectrum_lumora::StudioReport& report) {
  const spectrum_lumora::BlueLightStory story = spectrum_lumora::blue_light_story(report);
  const auto line = [](const spectrum_lumora::BlueLightFigure& f) {
    return fmt::format("<li><span class=\"{}\">{}</span><br><small>{}</small></li>\n",
                       f.passed ? "pass" : "fail", markup_escaped(f.figure),
                       markup_escaped(f.meaning));
  };
  std::string out = "<h2>蓝光：两种口径</h2>\n<ul class=\"story\">\n" + line(story.relative);
  if (story.display) out += line(*story.display);
  out += "</ul>\n<p>K_B = " +
         figure("/check/metrics/kb_blue_hazard", report.check.metrics.kb_blue_hazard,
                Shown{Shown::scientific, 3}) +
         " W/lm，判定上限 " +
         figure("/check/metrics/kb_rg0_limit", report.check.metrics.kb_rg0_limit,
                Shown{Shown::scientific, 3}) +
         " W/lm";
  if (report.panel) {
    out += "；L_B = " +
           figure("/panel/blue_light/radiance_w_m2_sr", report.panel->blue_light.radiance_w_m2_sr,
                  Shown{Shown::significant, 3}) +
           " W·m⁻²·sr⁻¹";
  }
  return out + "</p>\n";
}

std::string judgement_section(const spectrum_checker::Report& check) {
  std::string out = "<h2>TUV 莱茵四项判定</h2>\n<ol class=\"checks\">\n";
  for (const auto& item : check.checks) {
    out += fmt::format("<li class=\"{}\"><b>{} {} {}</b>：{}", item.passed ? "pass" : "fail",
                       item.passed ? "✓" : "✗", markup_escaped(item.id), markup_escaped(item.title),
                       markup_escaped(item.summary));
    if (!item.details.empty()) {
      out += "<ul>";
      for (const auto& detail : item.details) out += "<li>" + markup_escaped(detail) + "</li>";
      out += "</ul>";
    }
    out += "</li>\n";
  }
  out += fmt::format("</ol>\n<p class=\"{}\">整体：{}/{} 项通过</p>\n",
                     check.passed ? "pass" : "fail", check.passed_count, check.total);
  return out;
}

std::string warnings_section(const DesignPage& page) {
  const spectrum_lumora::StudioReport& report = page.report;
  std::string items;
  const auto add = [&](std::string_view who, const std::vector<std::string>& texts) {
    for (const auto& text : texts)
      items += fmt::format("<li>{}{}</li>\n", who, markup_escaped(text));
  };
  add("输入：", page.input_notes);
  add("蓝通道：", report.blue.warnings);
  add("绿通道：", report.green.warnings);
  add("滤光片：", report.channels.warnings);
  add("判定：", report.check.warnings);
  std::string notes;
  for (const auto& note : report.check.notes) notes += "<li>" + markup_escaped(note) + "</li>\n";
  return "<h2>警告与说明</h2>\n" +
         (items.empty() ? std::string("<p>无警告。</p>\n")
                        : "<ul class=\"warn\">\n" + items + "</ul>\n") +
         "<ul class=\"notes\">\n" + notes + "</ul>\n";
}

std::string tolerance_section(const DesignPage& page) {
  const ToleranceCloud& cloud = *page.tolerance;
  std::string rows;
  rows += row("样本数", std::to_string(cloud.whites.size()));
  rows += row("Δu′v′（相对标称）中位 / 95%", spectrum_text::fixed(cloud.delta_uv_p50, 4) + " / " +
                                                 spectrum_text::fixed(cloud.delta_uv_p95, 4));
  rows += row("仍在目标容差内", spectrum_text::fixed(cloud.target_hit_share * 100, 1) + " %");
  rows += row("四项全部通过", spectrum_text::fixed(cloud.all_checks_pass_share * 100, 1) + " %");
  const std::string target = page.report.target.space == spectrum_lumora::TargetSpace::uv
                                 ? "目标 Δu′v′ ≤ " +
                                       spectrum_text::shortest(page.report.target.tolerance) +
                                       " 的 u′v′ 圆在 xy 中的像（绿线）"
                                 : std::string("目标 ± 容差（绿框）");
  return "<h2>生产容差</h2>\n<figure>" + tolerance_svg(page) +
         "<figcaption>样本白点（红点，放大；上面两张色度图里也画了它们）、标称设计（圈）与" +
         target + "</figcaption></figure>\n<table class=\"kv\">\n" + rows + "</table>\n";
}

constexpr std::string_view style = R"(
body { font-family: "Noto Sans CJK SC", "Noto Sans SC", "Microsoft YaHei", sans-serif;
       color: #111; max-width: 760px; margin: 24px auto; padding: 0 16px; line-height: 1.45; }
h1 { font-size: 22px; margin-bottom: 2px; } h2 { font-size: 16px; border-bottom: 1px solid #bbb;
     margin-top: 22px; padding-bottom: 2px; break-after: avoid; }
.source { color: #555; margin-top: 0; }
table { border-collapse: collapse; font-size: 13px; }
table.kv th { text-align: left; font-weight: normal; color: #444; padding: 2px 14px 2px 0; }
table.grid th, table.grid td { border: 1px solid #ccc; padding: 3px 8px; }
table.grid td { text-align: right; white-space: nowrap; }
small { color: #555; }
p { font-size: 13px; }
figure { margin: 6px 0; break-inside: avoid; } figcaption, .legend { font-size: 12px; color: #333; }
.pair { display: flex; gap: 8px; flex-wrap: wrap; }
.sw { display: inline-block; width: 14px; height: 3px; vertical-align: middle; margin: 0 3px 0 8px; }
.sw.dash { height: 0; border-top: 2px dashed; background: none; }
.pass { color: #147828; } .fail { color: #a01e1e; }
ol.checks li, ul.story li { margin-bottom: 6px; font-size: 13px; }
ol.checks ul { color: #333; font-size: 12px; }
ul.warn { color: #966400; font-size: 13px; } ul.notes { color: #444; font-size: 12px; }
@page { size: A4; margin: 14mm; }
)";

}  // namespace

std::string design_page_html(const DesignPage& page) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>Lumora 白光设计报告</title>\n<style>" + std::string(style) +
         "</style>\n</head>\n<body>\n";
  out += "<h1>Lumora 白光设计报告</h1>\n";
  if (!page.source.empty())
    out += "<p class=\"source\">设计：" + markup_escaped(page.source) + "</p>\n";
  out += inputs_section(page);
  out += white_section(page);
  out += diagrams_section(page);
  if (page.tolerance) out += tolerance_section(page);
  if (const auto& panel = page.report.panel) {
    out += coverage_section(*panel);
    out += panel_section(*panel);
    out += datasheet_section(*panel);
  }
  out += blue_light_section(page.report);
  out += judgement_section(page.report.check);
  out += warnings_section(page);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace spectrum_report
