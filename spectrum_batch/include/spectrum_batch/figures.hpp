#pragma once
// What the batch colorimeter computes for one spectrum on the standard grid: a colour filter
// under an illuminant, or an emitter (an LED, a backlight white) on its own. Every chromaticity
// comes from spectrum_colorimeter (through the observer asked for), u′v′, CCT/Duv, LER and K_B from
// spectrum_display, peak/FWHM/centroid from spectrum_core, the judgement from spectrum_checker,
// so a figure here is the same number the rest of the product prints for the same light.

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "spectrum_checker/checks.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_display/alpha_opic.hpp"
#include "spectrum_display/blue_light.hpp"
#include "spectrum_display/cct.hpp"
#include "spectrum_display/ucs.hpp"
#include "spectrum_display/white_tolerance.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_batch {

using spectrum_colorimeter::Xy;
using spectrum_display::Uv;
using Grid = std::array<double, spectrum_grid::count>;

// The light a filter is judged under.
struct Illuminant {
  std::string name;  // "D65", "A", "背光白光", or the file's name
  Grid values{};
};

// CIE standard illuminant D65, the CIE's 1 nm table (spectrum_colorimeter::cie_d65).
Illuminant cie_d65();
// CIE standard illuminant A by its defining formula (CIE 15:2004, ISO/CIE 11664-2): Planck's law
// at 2848 K with c2 = 1.435e-2 m·K, i.e. the 2856 K radiator on today's c2, relative to 560 nm.
Illuminant cie_a();
// The white of the default design (spectrum_lumora::run(StudioInput{})), as `lumora --json '{}'`
// reports it; with another observer, the white the design's optimizer finds through that one.
std::expected<Illuminant, std::string> default_backlight_white(
    spectrum_colorimeter::Observer observer = spectrum_colorimeter::Observer::product);

// Where a ray from the white point through a colour meets the spectrum locus (CIE 15:2004
// section 9.1). Beyond the purple line the complementary wavelength is given instead: the locus
// point on the far side of the white.
struct DominantWavelength {
  double wavelength_nm = 0;
  bool complementary = false;
  double purity = 0;  // excitation purity: white-to-colour over white-to-boundary distance
};

// The wavelengths where a curve, walking out from its peak, first comes down to half the peak (a
// sample exactly at half is the edge, else interpolated linearly), by the rule of an emitter's
// FWHM (spectrum_core::half_max_crossing); an edge that reaches the end of the grid stands at 380
// or 780 nm with `open` set.
struct HalfPeakBand {
  double first_nm = 0;
  double last_nm = 0;
  bool open_first = false;
  bool open_last = false;
};

struct FilterFigures {
  Xy xy;  // of the illuminant through the filter
  Uv uv;
  double luminous_transmittance = 0;           // Y through the filter over Y of the illuminant
  std::optional<DominantWavelength> dominant;  // absent when the colour is the white point
  double peak_nm = 0;                          // the filter's highest transmission, first
  double peak_transmission = 0;
  HalfPeakBand passband;  // around the peak, at half the peak transmission
  bool outside_0_1 = false;
};

// The datasheet figures of an emitter, asked for with the reference white to measure from and,
// when known, the light's luminance. A spectral file holds relative values or an irradiance (an
// instrument export, W·m⁻²·nm⁻¹), never a radiance the batch could tell apart, so the luminance
// an equivalent daylight luminance needs is the user's, not the file's.
struct DatasheetRequest {
  spectrum_display::ReferenceWhite white = spectrum_display::ReferenceWhite::d65;
  std::optional<double> luminance_cd_m2;  // absent: no EDL
};

struct DatasheetFigures {
  // spectrum_display::alpha_opic_figures at the request's luminance (0 without one, and the
  // radiances and EDL then mean nothing); absent when the light has nothing under V(λ).
  std::optional<spectrum_display::AlphaOpicFigures> alpha_opic;
  std::optional<double> melanopic_edl_cd_m2;  // with a luminance only
  // Absent when 380–700 nm holds no light.
  std::optional<spectrum_display::BlueRatios> blue_ratios;
  spectrum_display::ReferenceWhite reference = spectrum_display::ReferenceWhite::d65;
  spectrum_display::WhiteDistance from_reference;  // the emitter's u′v′ from the reference's
};

struct EmitterFigures {
  Xy xy;
  Uv uv;
  std::optional<spectrum_display::CctDuv> cct;  // absent outside 1000–100000 K
  double peak_nm = 0;                           // the first highest sample
  std::optional<double> centroid_nm;
  std::optional<double> fwhm_nm;
  std::optional<double> ler_lm_per_w;
  std::optional<double> kb_w_per_lm;
  std::optional<spectrum_checker::Report> eye_comfort;  // when asked for
  std::optional<DatasheetFigures> datasheet;            // when asked for
};

// Fails (with the user's text) when the filter passes no light of the illuminant.
std::expected<FilterFigures, std::string> filter_figures(
    std::span<const double, spectrum_grid::count> transmission, const Illuminant& illuminant,
    spectrum_colorimeter::Observer observer = spectrum_colorimeter::Observer::product);

// Fails when the spectrum has no positive, finite tristimulus sum.
std::expected<EmitterFigures, std::string> emitter_figures(
    std::span<const double, spectrum_grid::count> spectrum, bool judge_eye_comfort,
    spectrum_colorimeter::Observer observer = spectrum_colorimeter::Observer::product,
    const std::optional<DatasheetRequest>& datasheet = std::nullopt);

// The datasheet figures of an emitter whose u′v′ is `uv`, each from spectrum_display.
DatasheetFigures datasheet_figures(std::span<const double, spectrum_grid::count> spectrum,
                                   const Uv& uv, const DatasheetRequest& request);

// Dominant (or complementary) wavelength and purity of `colour` seen from `white`, against the
// locus of the observer; absent when the two coincide.
std::optional<DominantWavelength> dominant_wavelength(
    const Xy& colour, const Xy& white,
    spectrum_colorimeter::Observer observer = spectrum_colorimeter::Observer::product);

HalfPeakBand half_peak_band(std::span<const double, spectrum_grid::count> values,
                            std::size_t peak_index);

}  // namespace spectrum_batch
