#include "app/export.hpp"

#include <string>

#include "app/file_dialog.hpp"
#include "app/gamut_rings_plot.hpp"
#include "app/plot_svg.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_colorimeter/cie_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_report/design_page.hpp"
#include "spectrum_report/pdf.hpp"
#include "spectrum_text/json_write.hpp"
#include "tool/files.hpp"

namespace lumora::app {
namespace {

nlohmann::json xy_or_null(const std::optional<spectrum_colorimeter::Xy>& xy) {
  if (!xy) return nullptr;
  return nlohmann::json::array({xy->x, xy->y});
}

}  // namespace

nlohmann::json build_export_json(const spectrum_lumora::StudioReport& report) {
  const auto& channels = report.channels;
  nlohmann::json doc = nlohmann::json::object();

  doc["channels"] = {
      {"B1", xy_or_null(channels.b1.xy)},
      {"B2", channels.b2 ? xy_or_null(channels.b2->xy) : nlohmann::json(nullptr)},
      {"G1", xy_or_null(channels.g1.xy)},
      {"R1", xy_or_null(channels.r1.xy)},
      {"quad_triggered", channels.quad_triggered},
      {"r_blue_peak_ratio", channels.r_blue_peak_ratio},
  };

  nlohmann::json checks = nlohmann::json::array();
  for (const auto& item : report.check.checks) {
    checks.push_back({{"id", item.id},
                      {"passed", item.passed},
                      {"summary", item.summary},
                      {"title", item.title}});
  }
  doc["checks"] = std::move(checks);

  auto percent = [](const std::optional<spectrum_colorimeter::CoveragePair>& pair,
                    bool ntsc) -> nlohmann::json {
    if (!pair) return nullptr;
    return ntsc ? pair->ntsc.coverage_percent : pair->bt2020.coverage_percent;
  };
  doc["coverage"] = {
      {"bt2020_four_percent", percent(channels.coverage_four, false)},
      {"bt2020_three_percent", percent(channels.coverage_three, false)},
      {"ntsc_four_percent", percent(channels.coverage_four, true)},
      {"ntsc_three_percent", percent(channels.coverage_three, true)},
  };

  doc["mode"] = report.mode;
  doc["shares"] = {{"B", report.shares[0]}, {"G", report.shares[1]}, {"R", report.shares[2]}};
  doc["target_hit"] = report.target_hit;

  nlohmann::json wavelengths = nlohmann::json::array();
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    wavelengths.push_back(spectrum_grid::nm_at(i));  // integers, no fraction
  }
  doc["wavelengths"] = std::move(wavelengths);
  doc["white_spectrum"] = report.white_spectrum;
  doc["white_xy"] = nlohmann::json::array({report.white_xy[0], report.white_xy[1]});
  return doc;
}

void export_report(LumoraApp& app) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  const std::optional<std::string> path =
      save_file_dialog("JSON", "json", export_default_file_name);
  if (!path) return;
  export_report_to(app, *path);
}

void export_report_to(LumoraApp& app, const std::string& path) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  const std::string text =
      spectrum_text::write_json(build_export_json(*app.report), spectrum_text::JsonStyle::Indented);
  if (auto written = write_file_atomically(path, text); !written) {
    app.status_message = "导出失败：" + written.error();
    return;
  }
  app.status_message = "已导出：" + path;
}

void export_design_page(LumoraApp& app) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  if (auto path = save_file_dialog("HTML", "html", design_page_default_file_name)) {
    export_design_page_to(app, *path);
  }
}

void export_design_page_to(LumoraApp& app, const std::string& path) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  const spectrum_report::DesignPage page{"窗口中的设计", app.design, *app.report, std::nullopt};
  if (auto written = write_file_atomically(path, spectrum_report::design_page_html(page));
      !written) {
    app.status_message = "导出失败：" + written.error();
    return;
  }
  app.status_message = "已导出设计报告：" + path;
}

void export_design_pdf(LumoraApp& app) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  if (auto path = save_file_dialog("PDF", "pdf", design_pdf_default_file_name)) {
    export_design_pdf_to(app, *path);
  }
}

void export_design_pdf_to(LumoraApp& app, const std::string& path) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  const auto chromium = spectrum_report::find_chromium();
  if (!chromium) {
    app.status_message =
        "导出失败：找不到 chromium，无法打印 PDF；可安装 chromium，或导出设计报告（HTML）";
    return;
  }
  const spectrum_report::DesignPage page{"窗口中的设计", app.design, *app.report, std::nullopt};
  if (auto printed =
          spectrum_report::print_to_pdf(*chromium, spectrum_report::design_page_html(page), path);
      !printed) {
    app.status_message = "导出失败：" + printed.error();
    return;
  }
  app.status_message = "已导出设计报告：" + path;
}

std::optional<std::string> gamut_rings_svg(const spectrum_lumora::StudioReport& report) {
  const spectrum_display::ColourVolume* volume = report_colour_volume(report);
  if (volume == nullptr) return std::nullopt;
  return plot::svg(gamut_rings_plot_items(*volume), gamut_rings_svg_width_px,
                   gamut_rings_svg_height_px);
}

namespace {

constexpr const char* no_rings_note =
    "当前结果没有色彩体积，无色域环可导出：请在设计视图的「面板规格数据」中勾选「色彩体积与色域环（"
    "CIELAB）」。";

}  // namespace

void export_gamut_rings_svg(LumoraApp& app) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  if (report_colour_volume(*app.report) == nullptr) {
    app.status_message = no_rings_note;
    return;
  }
  if (auto path = save_file_dialog("SVG", "svg", gamut_rings_svg_default_file_name)) {
    export_gamut_rings_svg_to(app, *path);
  }
}

void export_gamut_rings_svg_to(LumoraApp& app, const std::string& path) {
  if (!app.has_current_report()) {
    app.status_message = "当前无有效结果可导出。";
    return;
  }
  const std::optional<std::string> text = gamut_rings_svg(*app.report);
  if (!text) {
    app.status_message = no_rings_note;
    return;
  }
  if (auto written = write_file_atomically(path, *text); !written) {
    app.status_message = "导出失败：" + written.error();
    return;
  }
  app.status_message = "已导出色域环：" + path;
}

}  // namespace lumora::app
