#pragma once
// The left side panel: operating point of the two InGaN channels and the display luminance,
// ratio mode with its target or manual shares, the reference gamuts of the chromaticity diagram,
// replacement spectra, export, the parts and the status line. Also the switches of the panel's
// datasheet figures, which the design view draws above the figures.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "spectrum_lumora/emitters.hpp"

namespace lumora::app {

// The replaceable measured spectra, in row order, with the override each row controls.
struct AssetRow {
  const char* name;
  std::optional<std::vector<double>> spectrum_lumora::AssetOverrides::*field;
};
inline constexpr std::array<AssetRow, 4> asset_rows{{
    {"KSF 红通道谱", &spectrum_lumora::AssetOverrides::red},
    {"CF_R（红屏）", &spectrum_lumora::AssetOverrides::cf_r},
    {"CF_G（绿屏）", &spectrum_lumora::AssetOverrides::cf_g},
    {"CF_B（蓝屏）", &spectrum_lumora::AssetOverrides::cf_b},
}};

// The target tolerance field's range: 0 asks for the target point itself (the pipeline takes any
// tolerance that is not negative); above 0.05, ten times the usual, the target no longer pins a
// white.
inline constexpr double min_target_tolerance = 0.0;
// The filter thickness fields' range, in multiples of the filter as given: the run takes any
// positive thickness; a tenth to five times spans the thinned and doubled layers made in practice.
inline constexpr double min_cf_thickness = 0.1;
inline constexpr double max_cf_thickness = 5.0;
inline constexpr double max_target_tolerance = 0.05;

// Text of the automatic-mode radio button: the target to two decimals and its tolerance.
std::string auto_mode_label(const spectrum_lumora::TargetWhitePoint& target);
// A row's name with its mark, "（内置）" or "（已替换）".
std::string asset_row_label(const LumoraApp& app, std::size_t row);

// Clicks of the panel, each reporting whether it changed an input.
bool select_mode(LumoraApp& app, bool manual);  // also when that mode was selected already
bool reset_target(LumoraApp& app);
bool reset_shares(LumoraApp& app);
// The target's region: the xy square or the u′v′ circle of radius `tolerance`.
bool set_target_space(LumoraApp& app, spectrum_lumora::TargetSpace space);
// The reference white of the white tolerance; none switches the tolerance off. The white chosen
// is kept for when it is switched on again.
bool set_white_reference(LumoraApp& app, std::optional<spectrum_display::ReferenceWhite> reference);

// Replaces a row's spectrum with the intensities of the asset file at `path`, or reports why
// not; `now` dates the change.
void import_asset_file(LumoraApp& app, std::size_t row, const std::string& path,
                       Clock::time_point now);
// Puts all four built-in spectra back.
void restore_builtin_assets(LumoraApp& app, Clock::time_point now);

// The note beside a field whose typed value was held to [min, max].
std::string range_note_text(double min, double max, std::string_view unit);

// The switches of the panel's datasheet figures (colour volume, α-opic, blue ratios, white
// tolerance with its reference white): each costs time at every computation, so each is asked for.
void datasheet_switches(LumoraApp& app, Clock::time_point now);

// Draws the panel for a frame that started at `now`.
void params_panel(LumoraApp& app, Clock::time_point now);

// How a spectral file loaded for an LED channel is used: as the template the InGaN model deforms
// to the channel's peak and current, or as the channel's spectrum itself.
enum class ChannelFileUse { template_led, fixed_spectrum };

// Loads a spectral file (any grid and format the asset import reads) as the blue or green
// channel's source; a refused file leaves the design as it was and the status line says why.
void load_channel_source(LumoraApp& app, spectrum_lumora::Channel channel, ChannelFileUse use,
                         const std::string& path, Clock::time_point now);

// The channel's source as the parts section names it: "内置模型", "模板（文件）", ….
std::string channel_source_label(const spectrum_lumora::EmitterSource& source);

}  // namespace lumora::app
