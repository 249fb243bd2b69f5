#pragma once
// The key figures of one design, as a sweep, the inverse design and the tolerance analysis see
// it: the inputs, the solved shares, the white, coverage by overlap against BT.2020 and DCI-P3
// for the channel and the panel primaries, the blue-light figures and the four verdicts.

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_explore {

// The four inputs a design exploration varies.
struct DesignPoint {
  double blue_peak_nm = 460;
  double green_peak_nm = 530;
  double blue_current_ma = 20;
  double green_current_ma = 20;
};

// Every number is NaN when the run failed (`ok` false, `error` tells why) or has no such figure.
struct DesignFigures {
  DesignPoint point;
  bool ok = false;
  std::string error;
  double share_blue = 0;
  double share_green = 0;
  double share_red = 0;
  bool target_hit = false;
  double white_x = 0;
  double white_y = 0;
  double white_u = 0;
  double white_v = 0;
  double white_cct_k = 0;
  double white_duv = 0;
  double channel_bt2020_xy = 0;  // overlap, percent of the reference
  double channel_bt2020_uv = 0;
  double channel_dci_p3_xy = 0;
  double channel_dci_p3_uv = 0;
  double panel_bt2020_xy = 0;
  double panel_bt2020_uv = 0;
  double panel_dci_p3_xy = 0;
  double panel_dci_p3_uv = 0;
  double kb_w_per_lm = 0;        // blue-light hazard efficacy of the backlight white
  double lb_w_m2_sr = 0;         // blue-light radiance at the panel's luminance
  std::array<bool, 4> checks{};  // the four eye-comfort items, in order
  unsigned checks_passed = 0;
};

// The request of a design: `base` with the point's peaks and currents and the panel analysis on
// (its defaults when `base` has none).
spectrum_lumora::StudioInput input_at(const spectrum_lumora::StudioInput& base,
                                      const DesignPoint& point);

// The point a request describes (green current: its own, else the common one, else 20 mA).
DesignPoint point_of(const spectrum_lumora::StudioInput& input);

// The figures of a finished run (its report must carry the panel analysis) or of its failure.
DesignFigures figures_of(
    const DesignPoint& point,
    const std::expected<spectrum_lumora::StudioReport, spectrum_lumora::LumoraError>& run);

// Runs `input` (which should have the panel analysis on) and takes its figures.
DesignFigures evaluate(const spectrum_lumora::StudioInput& input);

// The figures a design can be ranked or mapped by.
enum class Figure {
  panel_bt2020_xy,
  panel_bt2020_uv,
  panel_dci_p3_xy,
  panel_dci_p3_uv,
  channel_bt2020_xy,
  channel_bt2020_uv,
  channel_dci_p3_xy,
  channel_dci_p3_uv,
  kb_w_per_lm,
  white_cct_k,
  checks_passed,
};

struct FigureInfo {
  Figure id;
  std::string_view key;    // the column name in the outputs
  std::string_view label;  // for the window
  std::string_view unit;
};

std::span<const FigureInfo> ranking_figures();
std::optional<Figure> figure_by_key(std::string_view key);
const FigureInfo& info_of(Figure figure);
double value_of(const DesignFigures& figures, Figure figure);

// One line per design: a CSV header and rows (numbers in their shortest round-trip form, empty
// when not a number), or JSON Lines (null when not a number). No line break at the end.
std::string csv_header();
std::string csv_row(const DesignFigures& figures);
std::string json_object(const DesignFigures& figures);

}  // namespace spectrum_explore
