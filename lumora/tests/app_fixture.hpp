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
// which the third fails, one generation warning per channel.
spectrum_lumora::StudioReport sample_report();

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

  // Ctrl+click on the drag value logged as `field` (its id without "##"), which turns it into a
  // text field with its content selected, then types `text`, one character per frame.
  void type_into(LumoraApp& app, const std::string& field, const std::string& text,
                 Clock::time_point now);

  bool shown(const std::string& text) const { return log_.contains(text); }
  const ui::LoggedItem* item(const std::string& text) const;

 private:
  ui::ItemLog log_;
};

}  // namespace lumora::app::testing
