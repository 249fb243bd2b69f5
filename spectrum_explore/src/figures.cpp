#include "spectrum_explore/figures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_explore/error.hpp"
#include "spectrum_lumora/error.hpp"
#include "spectrum_text/table.hpp"

namespace spectrum_explore {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double default_current_ma = 20;

using spectrum_display::ChromaticitySpace;
using spectrum_display::PrimarySet;
using spectrum_display::ReferenceId;

double overlap(const spectrum_display::PanelAnalysis& panel, PrimarySet set, ReferenceId reference,
               ChromaticitySpace space) {
  for (const auto& row : panel.coverage) {
    if (row.primaries == set && row.reference == reference && row.space == space) {
      return row.coverage.overlap_percent;
    }
  }
  return nan;
}

DesignFigures failed(const DesignPoint& point, std::string error) {
  DesignFigures f;
  f.point = point;
  f.error = std::move(error);
  for (double* field :
       {&f.share_blue, &f.share_green, &f.share_red, &f.white_x, &f.white_y, &f.white_u, &f.white_v,
        &f.white_cct_k, &f.white_duv, &f.channel_bt2020_xy, &f.channel_bt2020_uv,
        &f.channel_dci_p3_xy, &f.channel_dci_p3_uv, &f.panel_bt2020_xy, &f.panel_bt2020_uv,
        &f.panel_dci_p3_xy, &f.panel_dci_p3_uv, &f.kb_w_per_lm, &f.lb_w_m2_sr}) {
    *field = nan;
  }
  return f;
}

constexpr FigureInfo figure_table[] = {
    {Figure::panel_bt2020_xy, "panel_bt2020_overlap_xy_percent", "面板 BT.2020 覆盖 (xy)", "%"},
    {Figure::panel_bt2020_uv, "panel_bt2020_overlap_uv_percent", "面板 BT.2020 覆盖 (u′v′)", "%"},
    {Figure::panel_dci_p3_xy, "panel_dci_p3_overlap_xy_percent", "面板 DCI-P3 覆盖 (xy)", "%"},
    {Figure::panel_dci_p3_uv, "panel_dci_p3_overlap_uv_percent", "面板 DCI-P3 覆盖 (u′v′)", "%"},
    {Figure::channel_bt2020_xy, "channel_bt2020_overlap_xy_percent", "通道 BT.2020 覆盖 (xy)", "%"},
    {Figure::channel_bt2020_uv, "channel_bt2020_overlap_uv_percent", "通道 BT.2020 覆盖 (u′v′)",
     "%"},
    {Figure::channel_dci_p3_xy, "channel_dci_p3_overlap_xy_percent", "通道 DCI-P3 覆盖 (xy)", "%"},
    {Figure::channel_dci_p3_uv, "channel_dci_p3_overlap_uv_percent", "通道 DCI-P3 覆盖 (u′v′)",
     "%"},
    {Figure::kb_w_per_lm, "kb_w_per_lm", "蓝光危害效能 K_B", "W/lm"},
    {Figure::white_cct_k, "white_cct_k", "白点相关色温", "K"},
    {Figure::checks_passed, "checks_passed", "护眼通过项数", ""},
};

// The columns in output order; a column is a number, a flag or a text.
struct Column {
  const char* key;
  double (*number)(const DesignFigures&) = nullptr;
  bool (*flag)(const DesignFigures&) = nullptr;
  const std::string* (*text)(const DesignFigures&) = nullptr;
};

#define NUMBER(key, expr)                                      \
  Column {                                                     \
    key, [](const DesignFigures& f) -> double { return expr; } \
  }
#define FLAG(key, expr)                                               \
  Column {                                                            \
    key, nullptr, [](const DesignFigures& f) -> bool { return expr; } \
  }

const Column columns[] = {
    NUMBER("blue_peak_nm", f.point.blue_peak_nm),
    NUMBER("green_peak_nm", f.point.green_peak_nm),
    NUMBER("current_ma", f.point.blue_current_ma),
    NUMBER("green_current_ma", f.point.green_current_ma),
    FLAG("ok", f.ok),
    NUMBER("share_blue", f.share_blue),
    NUMBER("share_green", f.share_green),
    NUMBER("share_red", f.share_red),
    FLAG("target_hit", f.target_hit),
    NUMBER("white_x", f.white_x),
    NUMBER("white_y", f.white_y),
    NUMBER("white_u_prime", f.white_u),
    NUMBER("white_v_prime", f.white_v),
    NUMBER("white_cct_k", f.white_cct_k),
    NUMBER("white_duv", f.white_duv),
    NUMBER("channel_bt2020_overlap_xy_percent", f.channel_bt2020_xy),
    NUMBER("channel_bt2020_overlap_uv_percent", f.channel_bt2020_uv),
    NUMBER("channel_dci_p3_overlap_xy_percent", f.channel_dci_p3_xy),
    NUMBER("channel_dci_p3_overlap_uv_percent", f.channel_dci_p3_uv),
    NUMBER("panel_bt2020_overlap_xy_percent", f.panel_bt2020_xy),
    NUMBER("panel_bt2020_overlap_uv_percent", f.panel_bt2020_uv),
    NUMBER("panel_dci_p3_overlap_xy_percent", f.panel_dci_p3_xy),
    NUMBER("panel_dci_p3_overlap_uv_percent", f.panel_dci_p3_uv),
    NUMBER("kb_w_per_lm", f.kb_w_per_lm),
    NUMBER("lb_w_m2_sr", f.lb_w_m2_sr),
    FLAG("check_1", f.checks[0]),
    FLAG("check_2", f.checks[1]),
    FLAG("check_3", f.checks[2]),
    FLAG("check_4", f.checks[3]),
    NUMBER("checks_passed", f.checks_passed),
    Column{"error", nullptr, nullptr,
           [](const DesignFigures& f) -> const std::string* { return &f.error; }},
};

#undef NUMBER
#undef FLAG

}  // namespace

spectrum_lumora::StudioInput input_at(const spectrum_lumora::StudioInput& base,
                                      const DesignPoint& point) {
  spectrum_lumora::StudioInput input = base;
  input.blue_peak_nm = point.blue_peak_nm;
  input.green_peak_nm = point.green_peak_nm;
  input.current_ma = point.blue_current_ma;
  input.green_current_ma = point.green_current_ma;
  if (!input.panel) input.panel = spectrum_lumora::PanelOptions{};
  return input;
}

DesignPoint point_of(const spectrum_lumora::StudioInput& input) {
  const double current = input.current_ma.value_or(default_current_ma);
  return {input.blue_peak_nm, input.green_peak_nm, current,
          input.green_current_ma.value_or(current)};
}

DesignFigures figures_of(
    const DesignPoint& point,
    const std::expected<spectrum_lumora::StudioReport, spectrum_lumora::LumoraError>& run) {
  if (!run) return failed(point, spectrum_lumora::error_document_message(run.error()));
  if (!run->panel) return failed(point, message(PanelNotComputed{}));
  const auto& report = *run;
  const auto& panel = *report.panel;
  DesignFigures f;
  f.point = point;
  f.ok = true;
  f.share_blue = report.shares[0];
  f.share_green = report.shares[1];
  f.share_red = report.shares[2];
  f.target_hit = report.target_hit;
  f.white_x = report.white_xy[0];
  f.white_y = report.white_xy[1];
  f.white_u = panel.backlight.uv.u;
  f.white_v = panel.backlight.uv.v;
  f.white_cct_k = panel.backlight.cct ? panel.backlight.cct->cct_k : nan;
  f.white_duv = panel.backlight.cct ? panel.backlight.cct->duv : nan;
  f.channel_bt2020_xy =
      overlap(panel, PrimarySet::channel, ReferenceId::bt2020, ChromaticitySpace::xy);
  f.channel_bt2020_uv =
      overlap(panel, PrimarySet::channel, ReferenceId::bt2020, ChromaticitySpace::uv);
  f.channel_dci_p3_xy =
      overlap(panel, PrimarySet::channel, ReferenceId::dci_p3, ChromaticitySpace::xy);
  f.channel_dci_p3_uv =
      overlap(panel, PrimarySet::channel, ReferenceId::dci_p3, ChromaticitySpace::uv);
  f.panel_bt2020_xy = overlap(panel, PrimarySet::panel, ReferenceId::bt2020, ChromaticitySpace::xy);
  f.panel_bt2020_uv = overlap(panel, PrimarySet::panel, ReferenceId::bt2020, ChromaticitySpace::uv);
  f.panel_dci_p3_xy = overlap(panel, PrimarySet::panel, ReferenceId::dci_p3, ChromaticitySpace::xy);
  f.panel_dci_p3_uv = overlap(panel, PrimarySet::panel, ReferenceId::dci_p3, ChromaticitySpace::uv);
  f.kb_w_per_lm = panel.backlight.kb_w_per_lm;
  f.lb_w_m2_sr = panel.blue_light.radiance_w_m2_sr;
  for (std::size_t i = 0; i < f.checks.size() && i < report.check.checks.size(); ++i) {
    f.checks[i] = report.check.checks[i].passed;
  }
  f.checks_passed = report.check.passed_count;
  return f;
}

DesignFigures evaluate(const spectrum_lumora::StudioInput& input) {
  return figures_of(point_of(input), spectrum_lumora::run(input));
}

std::span<const FigureInfo> ranking_figures() { return figure_table; }

std::optional<Figure> figure_by_key(std::string_view key) {
  for (const auto& info : figure_table) {
    if (info.key == key) return info.id;
  }
  return std::nullopt;
}

const FigureInfo& info_of(Figure figure) {
  return *std::ranges::find(figure_table, figure, &FigureInfo::id);
}

double value_of(const DesignFigures& f, Figure figure) {
  switch (figure) {
    case Figure::panel_bt2020_xy:
      return f.panel_bt2020_xy;
    case Figure::panel_bt2020_uv:
      return f.panel_bt2020_uv;
    case Figure::panel_dci_p3_xy:
      return f.panel_dci_p3_xy;
    case Figure::panel_dci_p3_uv:
      return f.panel_dci_p3_uv;
    case Figure::channel_bt2020_xy:
      return f.channel_bt2020_xy;
    case Figure::channel_bt2020_uv:
      return f.channel_bt2020_uv;
    case Figure::channel_dci_p3_xy:
      return f.channel_dci_p3_xy;
    case Figure::channel_dci_p3_uv:
      return f.channel_dci_p3_uv;
    case Figure::kb_w_per_lm:
      return f.kb_w_per_lm;
    case Figure::white_cct_k:
      return f.white_cct_k;
    case Figure::checks_passed:
      return f.ok ? f.checks_passed : nan;
  }
  return nan;
}

namespace {

// The table writer's description of the columns, in the same order.
const std::vector<spectrum_text::TableColumn>& table_columns() {
  static const std::vector<spectrum_text::TableColumn> described = [] {
    std::vector<spectrum_text::TableColumn> out;
    for (const auto& column : columns) {
      out.push_back({column.key, column.number ? spectrum_text::ColumnKind::number
                                 : column.flag ? spectrum_text::ColumnKind::flag
                                               : spectrum_text::ColumnKind::text});
    }
    return out;
  }();
  return described;
}

std::vector<spectrum_text::TableCell> cells_of(const DesignFigures& f) {
  std::vector<spectrum_text::TableCell> cells;
  cells.reserve(std::size(columns));
  for (const auto& column : columns) {
    if (column.number) {
      cells.emplace_back(column.number(f));
    } else if (column.flag) {
      cells.emplace_back(column.flag(f));
    } else {
      cells.emplace_back(*column.text(f));
    }
  }
  return cells;
}

}  // namespace

std::string csv_header() { return spectrum_text::csv_header(table_columns()); }

std::string csv_row(const DesignFigures& f) {
  return spectrum_text::csv_row(table_columns(), cells_of(f));
}

std::string json_object(const DesignFigures& f) {
  return spectrum_text::json_line(table_columns(), cells_of(f));
}

}  // namespace spectrum_explore
