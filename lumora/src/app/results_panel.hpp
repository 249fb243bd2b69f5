#pragma once
// The key figures of a computation, the warnings of the channel generation and the four-item
// eye-comfort judgement, formatted from the report at every frame.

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
  std::vector<ResultRow> rows;         // the two-column grid
  std::vector<ColouredText> warnings;  // generation warnings, blue then green
  std::vector<ColouredText> checks;    // one line per judgement item
  std::string overall;                 // the closing small text
};

ResultsText results_text(const spectrum_lumora::StudioReport& report);

// Draws the block into the central scroll area.
void results_panel(const spectrum_lumora::StudioReport& report);

}  // namespace lumora::app
