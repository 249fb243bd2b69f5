#pragma once
// The exported white-spectrum document: the white on the standard grid with the mixing ratio,
// the white point, the filtered primaries, the gamut coverage and the judgement items. Nothing in
// the program reads it back.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/state.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// Proposed name in the save dialog.
inline constexpr const char* export_default_file_name = "white_spectrum.json";

// The document; its objects keep their keys sorted, so it is written in ascending key order.
nlohmann::json build_export_json(const spectrum_lumora::StudioReport& report);

// Asks for a file name and writes the last report there; reports through the status line.
void export_report(LumoraApp& app);
// The same without the dialog.
void export_report_to(LumoraApp& app, const std::string& path);

// The design as the one-page HTML report `lumora report` writes (spectrum_report), through a
// save dialog, and without it.
inline constexpr const char* design_page_default_file_name = "design_report.html";
void export_design_page(LumoraApp& app);
void export_design_page_to(LumoraApp& app, const std::string& path);

// The same page printed to PDF by headless Chromium when it is installed (the status line says
// so when it is not), through a save dialog, and without it.
inline constexpr const char* design_pdf_default_file_name = "design_report.pdf";
void export_design_pdf(LumoraApp& app);
void export_design_pdf_to(LumoraApp& app, const std::string& path);

// The gamut rings plot as a standalone SVG picture of this size, pixels.
inline constexpr const char* gamut_rings_svg_default_file_name = "gamut_rings.svg";
inline constexpr double gamut_rings_svg_width_px = 720;
inline constexpr double gamut_rings_svg_height_px = 600;
// The SVG document of the last report's rings; none when it holds no colour volume.
std::optional<std::string> gamut_rings_svg(const spectrum_lumora::StudioReport& report);
// Writes it through a save dialog, and without it; reports through the status line.
void export_gamut_rings_svg(LumoraApp& app);
void export_gamut_rings_svg_to(LumoraApp& app, const std::string& path);

}  // namespace lumora::app
