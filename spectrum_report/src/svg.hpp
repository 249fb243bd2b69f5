#pragma once
// The plots of the design page as inline SVG.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "spectrum_report/design_page.hpp"

namespace spectrum_report {

// The white (black) and each channel's part of it, in its colour, over 380–780 nm.
std::string spectrum_svg(const spectrum_lumora::StudioReport& report);

enum class Diagram { xy, uv };

// A target in u′v′ (Δu′v′ ≤ tolerance) as drawn: its circle through this many points (a 96-gon
// strays from the true circle by 1 − cos(π/96), about 0.05 % of the radius).
inline constexpr std::size_t target_circle_points = 96;
// The circle's points in xy (spectrum_display::uv_circle_in_xy); empty without a u′v′ target.
std::vector<spectrum_colorimeter::Xy> target_circle_xy(
    const spectrum_lumora::TargetWhitePoint& target);
// "目标 Δu′v′ ≤ 0.005（u′v′ 中的圆…）", saying in which space the curve is drawn.
std::string target_circle_title(const spectrum_lumora::TargetWhitePoint& target, Diagram diagram);

// The spectrum locus, the five reference gamuts, the channel and panel primaries, the target
// (xy: its square of ± tolerance; u′v′: its circle, in the xy diagram the circle's image), the
// backlight and panel whites, the tolerance cloud.
std::string chromaticity_svg(Diagram diagram, const DesignPage& page);

// The tolerance analysis's sample whites close up (page.tolerance must be set): CIE 1931 xy at
// one scale in both axes, the target's square (a u′v′ target: its circle's image), the nominal
// white ringed.
std::string tolerance_svg(const DesignPage& page);

}  // namespace spectrum_report
