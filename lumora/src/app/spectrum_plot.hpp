#pragma once
// The white spectrum over wavelength, optionally with the three channel spectra.

#include <string>

#include "app/plot.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

struct LumoraApp;

// The plot's items and view for a report.
plot::Plot spectrum_plot_items(const spectrum_lumora::StudioReport& report,
                               bool show_channel_overlay);

// Read-out at wavelength `nm` (rounded to the grid, held to it): the wavelength and the value of
// each curve shown, one per line.
std::string spectrum_readout(const spectrum_lumora::StudioReport& report, bool show_channel_overlay,
                             double nm);

// Title row (reset, PNG), plot and read-out, `height` points tall.
void spectrum_plot(LumoraApp& app, const spectrum_lumora::StudioReport& report, float height);

}  // namespace lumora::app
