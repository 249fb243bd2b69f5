#pragma once
// The explore view: the heat map of a peak sweep beside the production tolerance of the current
// design, whose cloud of sample whites is drawn on the chromaticity diagram. Side by side when
// the panel is wide enough, one above the other when not.

#include "app/plot.hpp"
#include "app/state.hpp"

namespace lumora::app {

// The chromaticity diagram of the nominal design with the sample whites over it: those inside
// the target's tolerance and those outside it apart, the nominal white on top.
plot::Plot tolerance_plot_items(const ToleranceOutcome& outcome,
                                const ChromaticityOptions& options);

// Draws the view for a frame that started at `now`.
void explore_panel(LumoraApp& app, Clock::time_point now);

}  // namespace lumora::app
