#include "spectrum_lumora/summary.hpp"

#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "spectrum_display/cct.hpp"
#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_display/ucs.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_text/json_write.hpp"
#include "spectrum_text/table.hpp"

namespace spectrum_lumora {
namespace {

using Json = nlohmann::json;
using spectrum_display::ChromaticitySpace;
using spectrum_display::PrimarySet;
using spectrum_display::ReferenceId;

constexpr double nan = NAN;

// One named figure; NaN where the run has none (written null in JSON, empty in CSV).
struct Figure {
  const char* name;
  std::variant<double, unsigned, bool, std::string> value;
};

double overlap(const StudioReport& report, PrimarySet set, ReferenceId reference,
               ChromaticitySpace space) {
  if (!report.panel) return nan;
  for (const auto& row : report.panel->coverage) {
    if (row.primaries == set && row.reference == reference && row.space == space) {
      return row.coverage.overlap_percent;
    }
  }
  return nan;
}

std::vector<Figure> figures(const StudioInput& input, const StudioReport& report) {
  const spectrum_colorimeter::Xy white{report.white_xy[0], report.white_xy[1]};
  // With the panel analysis, the backlight figures of its block (computed from the white's XYZ),
  // so the summary repeats the report's numbers; without it, the same from the white's x, y.
  const auto uv = report.panel ? std::optional(report.panel->backlight.uv)
                               : spectrum_display::uv_from_xy(white);
  const auto cct = report.panel ? report.panel->backlight.cct : spectrum_display::cct_duv(white);
  const auto& three = report.channels.coverage_three;
  unsigned passed = 0;
  for (const auto& item : report.check.checks) passed += item.passed ? 1 : 0;
  const auto panel = [&](auto field) { return report.panel ? field(*report.panel) : nan; };
  return {
      {"blue_peak_nm", input.blue_peak_nm},
      {"green_peak_nm", input.green_peak_nm},
      {"current_ma", report.blue.current_ma},
      {"green_current_ma", report.green.current_ma},
      {"mode", report.optimize.method},
      {"share_blue", report.shares[0]},
      {"share_green", report.shares[1]},
      {"share_red", report.shares[2]},
      {"target_hit", report.target_hit},
      {"white_x", white.x},
      {"white_y", white.y},
      {"white_u_prime", uv ? uv->u : nan},
      {"white_v_prime", uv ? uv->v : nan},
      {"white_cct_k", cct ? cct->cct_k : nan},
      {"white_duv", cct ? cct->duv : nan},
      {"channel_ntsc_area_percent", three ? three->ntsc.coverage_percent : nan},
      {"channel_bt2020_area_percent", three ? three->bt2020.coverage_percent : nan},
      {"channel_bt2020_overlap_xy_percent",
       overlap(report, PrimarySet::channel, ReferenceId::bt2020, ChromaticitySpace::xy)},
      {"panel_white_x", panel([](const auto& p) { return p.white.xy.x; })},
      {"panel_white_y", panel([](const auto& p) { return p.white.xy.y; })},
      {"panel_white_cct_k",
       panel([](const auto& p) { return p.white.cct ? p.white.cct->cct_k : nan; })},
      {"panel_srgb_overlap_xy_percent",
       overlap(report, PrimarySet::panel, ReferenceId::srgb, ChromaticitySpace::xy)},
      {"panel_dci_p3_overlap_xy_percent",
       overlap(report, PrimarySet::panel, ReferenceId::dci_p3, ChromaticitySpace::xy)},
      {"panel_dci_p3_overlap_uv_percent",
       overlap(report, PrimarySet::panel, ReferenceId::dci_p3, ChromaticitySpace::uv)},
      {"panel_bt2020_overlap_xy_percent",
       overlap(report, PrimarySet::panel, ReferenceId::bt2020, ChromaticitySpace::xy)},
      {"panel_bt2020_overlap_uv_percent",
       overlap(report, PrimarySet::panel, ReferenceId::bt2020, ChromaticitySpace::uv)},
      {"ler_lm_per_w", panel([](const auto& p) { return p.backlight.ler_lm_per_w; })},
      {"kb_w_per_lm", report.check.metrics.kb_blue_hazard},
      {"lb_w_m2_sr", panel([](const auto& p) { return p.blue_light.radiance_w_m2_sr; })},
      {"checks_passed", passed},
      {"passed", report.check.passed},
  };
}

// The table writer's view of the figures: their columns and one row of cells.
std::vector<spectrum_text::TableColumn> columns_of(const std::vector<Figure>& figures) {
  std::vector<spectrum_text::TableColumn> columns;
  for (const auto& figure : figures) {
    const auto kind = std::holds_alternative<bool>(figure.value) ? spectrum_text::ColumnKind::flag
                      : std::holds_alternative<std::string>(figure.value)
                          ? spectrum_text::ColumnKind::text
                          : spectrum_text::ColumnKind::number;
    columns.push_back({figure.name, kind});
  }
  return columns;
}

std::vector<spectrum_text::TableCell> cells_of(const std::vector<Figure>& figures) {
  std::vector<spectrum_text::TableCell> cells;
  for (const auto& figure : figures) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, unsigned>) {
            cells.emplace_back(static_cast<double>(value));
          } else {
            cells.emplace_back(value);
          }
        },
        figure.value);
  }
  return cells;
}

// The figures as one compact JSON object, in column order.
std::string summary_object(const StudioInput& input, const StudioReport& report) {
  const auto all = figures(input, report);
  return spectrum_text::json_line(columns_of(all), cells_of(all));
}

}  // namespace

std::string summary_json(const StudioInput& input, const StudioReport& report) {
  return summary_object(input, report);
}

std::string summary_csv(const StudioInput& input, const StudioReport& report) {
  const auto all = figures(input, report);
  const auto columns = columns_of(all);
  return spectrum_text::csv_header(columns) + "\n" + spectrum_text::csv_row(columns, cells_of(all));
}

Answer run_request(std::string_view text, ReportForm form) {
  auto input = parse_studio_input(text);
  if (!input) return {false, error_json(request_parse_failed(input.error()))};
  return run_request(*input, form);
}

Answer run_request(const StudioInput& input, ReportForm form, StudioReport* report_out) {
  auto report = run(input);
  if (!report) return {false, error_json(error_document_message(report.error()))};
  Answer answer{true, {}};
  if (form == ReportForm::full) {
    answer.text = success_json(*report);
  } else if (form == ReportForm::csv) {
    answer.text = summary_csv(input, *report);
  } else {
    answer.text = "{\"api_version\":" +
                  spectrum_text::write_json(Json(api_version), spectrum_text::JsonStyle::Compact) +
                  ",\"ok\":true,\"summary\":" + summary_object(input, *report) + "}";
  }
  if (report_out) *report_out = std::move(*report);
  return answer;
}

}  // namespace spectrum_lumora
