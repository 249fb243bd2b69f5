#pragma once
// The figures of a computation under the plots: the key figures and the four-item eye-comfort
// judgement side by side, the generation warnings grouped, and in fold-outs the panel analysis
// with its coverage table and the channel details. Formatted from the report at every frame.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/ui.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// A text with the colour it is drawn in; none means the normal text colour.
struct ColouredText {
  std::string text;
  std::optional<ui::Rgb> colour;
  bool operator==(const ColouredText&) const = default;
};

struct ResultRow {
  std::string label;
  ColouredText value;
  bool operator==(const ResultRow&) const = default;
};

struct ResultsText {
  std::vector<ResultRow> key_rows;     // always in view
  std::vector<ResultRow> detail_rows;  // the channel report's figures, folded
  std::vector<ColouredText> warnings;  // each text once, with the channels that raised it
  std::vector<ColouredText> checks;    // one line per judgement item
  std::string overall;                 // the closing line
  // The judgement's relative blue-light criterion and the screen's radiance, each a figure line
  // (pass or fail colour) and a line saying what it means.
  std::vector<ColouredText> blue_light;
};

ResultsText results_text(const spectrum_lumora::StudioReport& report);

// The channels' and the filters' warnings, each text once: "蓝、绿通道：…" when both
// channels raised the same one. A channel warning's "[Code] " prefix is left out.
std::vector<ColouredText> grouped_warnings(const spectrum_lumora::StudioReport& report);

// One reference gamut's row of the coverage table: overlap and area ratio, each for the channel
// primaries in xy and u′v′, then the panel primaries in xy and u′v′ ("—" when not computed).
struct CoverageLine {
  std::string reference;
  std::array<std::string, 4> overlap;
  std::array<std::string, 4> area_ratio;
  bool operator==(const CoverageLine&) const = default;
};

struct PanelText {
  std::vector<ResultRow> rows;
  std::vector<CoverageLine> coverage;
};

// The panel block; none when the report holds no panel analysis.
std::optional<PanelText> panel_text(const spectrum_lumora::StudioReport& report);

// The panel's datasheet figures the request asked for, each row a figure of the backlight white
// and of the panel white ("—" where the report gives it for one only).
struct DatasheetRow {
  std::string label;
  std::string backlight;
  std::string white;
  bool operator==(const DatasheetRow&) const = default;
};

struct DatasheetText {
  std::vector<DatasheetRow> rows;      // α-opic, blue ratios, white tolerance, as asked for
  std::vector<ResultRow> volume_rows;  // the panel's colour volume and its coverage
};

// None when the report holds none of them.
std::optional<DatasheetText> datasheet_text(const spectrum_lumora::StudioReport& report);

// "D65", "D50", "DCI", "9300 K".
std::string reference_white_label(spectrum_display::ReferenceWhite white);

// A whole number in groups of three digits: "1 207 387".
std::string grouped_integer(double value);

// The reference's name as tables and summaries show it: "sRGB", "DCI-P3", "Adobe RGB", "NTSC",
// "BT.2020" (the check boxes and the legend use the full names).
std::string short_reference_name(spectrum_display::ReferenceId id);

// "RG0（豁免）", "RG1（低危）", "RG2（中危）", "RG3（高危）".
std::string risk_group_text(spectrum_display::RiskGroup group);

// Key figures beside the judgement.
void results_panel(const spectrum_lumora::StudioReport& report);
// The panel analysis and the channel details, each under a collapsing header.
void details_panel(const spectrum_lumora::StudioReport& report);
// The datasheet figures the report holds: the colour volume rows, then the table of both whites.
void datasheet_figures(const spectrum_lumora::StudioReport& report);

}  // namespace lumora::app
