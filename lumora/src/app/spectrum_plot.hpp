#pragma once
// The white spectrum over wavelength, optionally with the three channel spectra.

#include "app/plot.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// The plot's items and view for a report; drawn by spectrum_plot.
plot::Plot spectrum_plot_items(const spectrum_lumora::StudioReport& report,
                               bool show_channel_overlay);

// Strong label and plot, the full available width.
void spectrum_plot(const spectrum_lumora::StudioReport& report, bool show_channel_overlay);

}  // namespace lumora::app
