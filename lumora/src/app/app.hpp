#pragma once
// The state of the desktop application and its frame: inputs, the debounced background
// computation and the last outcome. Widgets bind to these fields directly; nothing is mirrored.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/channel.hpp"
#include "app/chromaticity_plot.hpp"
#include "app/compute.hpp"
#include "app/explore.hpp"
#include "app/plot.hpp"
#include "spectrum_display/blue_light.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

using Clock = std::chrono::steady_clock;

// Inputs left alone this long start a computation.
inline constexpr std::chrono::seconds debounce_delay{1};
// Tolerance of the target white point; the panel offers no field for it.
inline constexpr double target_tolerance = 0.005;
// The display luminance field's range, cd/m²: from a dim office screen to an outdoor one.
inline constexpr double min_panel_luminance_cd_m2 = 1.0;
inline constexpr double max_panel_luminance_cd_m2 = 5000.0;

// When the event loop should draw the next frame.
struct FrameRequest {
  enum class Kind {
    on_input,  // only when an input event arrives
    at_once,   // immediately (a computation is running and its channel must be polled)
    at,        // at `deadline` at the latest (a pending change must start its computation)
  };
  Kind kind = Kind::on_input;
  Clock::time_point deadline{};
};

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

// The central panel's two views.
enum class CentralView { design, explore };

struct LumoraApp {
  double blue_peak_nm = 460.0;
  double green_peak_nm = 530.0;
  double current_ma = 20.0;  // the blue channel's, and the green's while it follows
  double green_current_ma = 20.0;
  bool green_follows_blue = true;  // a request without green_current_ma
  double target_x = 0.27;
  double target_y = 0.26;
  std::array<double, 3> shares{1.0, 1.0, 1.0};  // manual ratio B : G : R
  bool manual_mode = false;
  spectrum_lumora::AssetOverrides overrides;
  double panel_luminance_cd_m2 = spectrum_display::default_luminance_cd_m2;
  // No field for it; kept so that a design opened from a file is saved back unchanged.
  std::optional<std::vector<double>> panel_transmission;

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

  std::optional<RangeNote> range_note;
  std::optional<std::string> status_message;
  // The last input change not computed yet.
  std::optional<Clock::time_point> pending_since;
  bool computing = false;
  std::optional<Receiver<ComputeMsg>> compute_rx;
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

  // The initial state (`new`): the last edit dated two seconds back, so the first frame starts
  // the first computation at once.
  static LumoraApp create(Clock::time_point now);

  // The request the current inputs describe; it always asks for the panel analysis.
  spectrum_lumora::StudioInput studio_input() const;

  // Takes the running computation's outcome if it has arrived, without waiting.
  void poll();
  // Starts a computation when none runs and the last change is at least a second old.
  void maybe_start_compute(Clock::time_point now);
  // What the loop must do after a frame drawn at `now`: frames follow each other while a
  // computation or an exploration job runs; idle, none is drawn until an input arrives.
  FrameRequest frame_request(Clock::time_point now) const;

  // One frame in the current Dear ImGui context: poll, start, draw the menu and both panels.
  FrameRequest update(Clock::time_point now);

  // A report that matches the inputs computed last: there is one and no error came after it.
  bool has_current_report() const { return report.has_value() && !error.has_value(); }

  // Asks for a file name and writes the last report there; reports through status_message.
  void export_report();
  // The same without the dialog.
  void export_report_to(const std::string& path);
};

}  // namespace lumora::app
