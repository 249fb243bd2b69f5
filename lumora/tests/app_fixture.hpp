#pragma once
// Shared fixtures of the window tests: a complete report with known figures, and a Dear ImGui
// context without a screen in which the real panels are drawn and clicked.

#include <chrono>
#include <string>

#include "app/app.hpp"
#include "app/ui.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app::testing {

// A report as the pipeline shapes it: 401-sample spectra, the three primaries with
// chromaticities, B2 triggered with coverage figures and a quad effect, four judgement items of
// which the third fails, the same low-current warning from both channels and one more from the
// blue, and a panel analysis whose coverage figures encode their row (see the definition).
spectrum_lumora::StudioReport sample_report();

// The key code the headless context maps Enter to (GLFW's).
inline constexpr int enter_key = 257;

// A Dear ImGui context for the duration of a test, the size of the real window, drawing nowhere.
class HeadlessUi {
 public:
  HeadlessUi();
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // One frame of the application at `now`, the mouse where it is.
  FrameRequest frame(LumoraApp& app, Clock::time_point now);
  // A left click on the widget drawn with `text` in the last frame: press and release, each
  // a frame at `now`. Fails the test when no such widget was drawn.
  void click(LumoraApp& app, const std::string& text, Clock::time_point now);

  // A left click at a point of the screen, the pointer left there.
  void click_at(LumoraApp& app, ImVec2 at, Clock::time_point now);
  // A click into the number field logged as `field` (its id without "##"), which selects its
  // content, then `text` typed one character per frame; the field stays active.
  void type_into(LumoraApp& app, const std::string& field, const std::string& text,
                 Clock::time_point now);
  // Enter pressed and released, a frame each.
  void press_enter(LumoraApp& app, Clock::time_point now);

  bool shown(const std::string& text) const { return log_.contains(text); }
  // The first text drawn in the last frame that starts with `prefix`, or "".
  std::string shown_starting(const std::string& prefix) const {
    const auto found = log_.lower_bound(prefix);
    return found != log_.end() && found->first.starts_with(prefix) ? found->first : "";
  }
  const ui::LoggedItem* item(const std::string& text) const;
  // Every text and widget drawn in the last frame.
  const ui::ItemLog& log() const { return log_; }

 private:
  ui::ItemLog log_;
};

}  // namespace lumora::app::testing
