#pragma once
// The state of the desktop application as one record: the design as the request itself, which
// the widgets edit in place, and beside it only what a request cannot hold (view, plots, jobs,
// the last outcome). Panels include this header; the frame (app.cpp) includes the panels.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/channel.hpp"
#include "app/chromaticity_plot.hpp"
#include "app/compute.hpp"
#include "app/explore.hpp"
#include "app/plot.hpp"
#include "spectrum_batch/figures.hpp"
#include "spectrum_batch/instrument.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

using Clock = std::chrono::steady_clock;

// Inputs left alone this long start a computation.
inline constexpr std::chrono::seconds debounce_delay{1};
// The display luminance field's range, cd/m²: from a dim office screen to an outdoor one.
inline constexpr double min_panel_luminance_cd_m2 = 1.0;
inline constexpr double max_panel_luminance_cd_m2 = 5000.0;
// The blue current of a request that gives none (the pipeline's own default).
inline constexpr double default_current_ma = 20.0;

// A typed value that was outside its field's range and has been held to it.
struct RangeNote {
  std::string field;  // the field's id, without "##"
  std::string text;
};

// A PNG the window is to write from the next frame it draws: the whole window, or the part of it
// inside `region` (screen points, as the plots record where they were drawn).
struct SnapshotRequest {
  std::string path;
  std::optional<std::array<float, 4>> region;  // x0, y0, x1, y1
};

// The figures an instrument wrote above the spectrum an emitter was imported from, beside
// Lumora's for the same spectrum, computed as the batch colorimeter computes them (CIE 1931 1 nm,
// as instruments do) with its tolerances.
struct InstrumentReading {
  std::string file;
  spectrum_batch::EmitterFigures lumora;
  spectrum_batch::InstrumentComparison comparison;
};

// The central panel's two views.
enum class CentralView { design, explore };

// What the diagram beside the spectrum shows: the chromaticity diagram (in the plane of
// ChromaticityOptions) or the gamut rings of the colour volume.
enum class Diagram { chromaticity, gamut_rings };

// A request as the window holds it: the blue current and the panel analysis always present, so
// their fields have a value to edit. Every design the window saves has had both.
inline spectrum_lumora::StudioInput window_design(spectrum_lumora::StudioInput input) {
  if (!input.current_ma) input.current_ma = default_current_ma;
  if (!input.panel) input.panel.emplace();
  return input;
}

struct LumoraApp {
  // What the pipeline is asked to compute; the green follows the blue current while the request
  // has no green_current_ma.
  spectrum_lumora::StudioInput design = window_design({});
  // The manual shares while the automatic mode is selected, given back when manual is chosen
  // again (the request holds a ratio only in manual mode).
  std::array<double, 3> shares_aside{1.0, 1.0, 1.0};

  CentralView view = CentralView::design;
  // A view chosen by the program (not by a click on its tab), shown from the next frame.
  std::optional<CentralView> select_view;
  ExploreState explore;
  // No CJK font was found: the interface says so instead of leaving its texts unreadable.
  bool cjk_font_missing = false;

  bool show_channel_overlay = false;
  ChromaticityOptions chromaticity;
  plot::View spectrum_view;
  plot::View chromaticity_view;
  Diagram diagram = Diagram::chromaticity;
  plot::View gamut_rings_view;
  // The reference white of the white tolerance, kept while the tolerance is switched off (the
  // request holds it only while it is on).
  spectrum_display::ReferenceWhite reference_white_aside = spectrum_display::ReferenceWhite::d65;

  std::optional<RangeNote> range_note;
  // The red spectrum's file named its instrument's own figures (an instrument export).
  std::optional<InstrumentReading> instrument_reading;
  std::optional<std::string> status_message;
  // The last input change not computed yet.
  std::optional<Clock::time_point> pending_since;
  // The running computation, if any.
  std::optional<ComputeJob> compute_job;
  // The last good report, and the error of the last computation if it failed; the report then
  // stays on screen, dimmed, under the error.
  std::optional<spectrum_lumora::StudioReport> report;
  std::optional<std::string> error;
  std::optional<Clock::duration> last_compute_time;
  std::optional<SnapshotRequest> snapshot;

  // Not state but wiring: what a worker runs (the pipeline; tests substitute their own) and how
  // a finished worker wakes the event loop (empty: nothing to wake).
  ComputeFn compute = run_pipeline;
  std::function<void()> wake;

  // The initial state: the last edit dated two seconds back, so the first frame starts the first
  // computation at once.
  static LumoraApp create(Clock::time_point now) {
    LumoraApp app;
    app.pending_since = now - 2 * debounce_delay;
    return app;
  }

  bool computing() const { return compute_job.has_value(); }
  // A report that matches the inputs computed last: there is one and no error came after it.
  bool has_current_report() const { return report.has_value() && !error.has_value(); }
};

}  // namespace lumora::app
