#pragma once
// CIELAB colour gamut volume of an additive three-primary display, its coverage of the reference
// colour spaces, and the gamut rings that draw it in the a*b* plane.
//
// The method is the one of IEC 62977-3-5:2020 and of the ICDM's Information Display Measurements
// Standard (IDMS, "colour gamut volume"): the display's colours are modelled additively from its
// full-drive primaries and black; the surface of its RGB cube is tessellated into triangles, each
// vertex's XYZ adapted from the display white to D50 by the Bradford transform and taken to CIELAB
// with D50 as the white (the ICDM's convention, so that gamuts of different whites compare; see
// the discussion in CIELab-gamut-tools/gamut-volume-m issue 16); the volume is integrated in
// cylindrical coordinates around the L* axis (L* bands × hue sectors, each ray from the axis
// adding ρ²/2 where it leaves the solid and taking it away where it enters), and the gamut rings
// are that volume accumulated from L* = 0 upwards, each hue sector drawn at the radius whose area
// in the a*b* plane equals its volume. The ICDM's reference computation gives sRGB 830 732.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_display/ucs.hpp"

namespace spectrum_display {

// An additive display: the XYZ of each primary at full drive (black included) and of black.
// Any common scale: the volume is taken with the white (R + G + B − 2·black) at L* = 100.
struct AdditiveDisplay {
  Xyz r, g, b;
  Xyz black{};  // the display's black; zero unless measured
};

// The display whose primaries have these chromaticities and add up to `white` at Y = 1 (the
// normalised primary matrix of SMPTE RP 177), black zero. Absent when the primaries are collinear
// or a chromaticity has y ≤ 0, or the white needs a negative amount of a primary.
std::optional<AdditiveDisplay> display_from_chromaticities(const std::array<Xy, 3>& primaries,
                                                           const Xy& white);

// The integration grid: L* bands of 1 from 0 to 100, hue sectors of 1°, each sampled at its
// middle; the RGB cube's faces divided into 10 × 10 squares of two triangles at the signal levels
// 0, 10 %, …, 100 % (the 602 colours of the method's measurement set), decoded with a 2.2 power.
inline constexpr std::size_t gamut_l_bands = 100;
inline constexpr std::size_t gamut_hue_sectors = 360;
inline constexpr std::size_t gamut_face_divisions = 10;

// The solid a display fills in CIELAB (D50), sampled as the method integrates it: for each
// L* band and hue sector (cell band × gamut_hue_sectors + sector), the chroma intervals along the
// ray from the L* axis that lie inside. Nearly every ray starts inside (on the grey axis) and
// leaves once; those keep one number, the rest their intervals.
struct CielabGamut {
  // Where the cell's ray leaves the solid it starts in; 0 for an empty cell and for the cells of
  // `irregular`.
  std::vector<double> outer;
  // The other cells, ascending, each with its inside intervals as pairs (from, to), ascending:
  // chroma[start[k] .. start[k + 1]) for irregular[k].
  std::vector<std::uint32_t> irregular;
  std::vector<std::uint32_t> start;
  std::vector<double> chroma;
};

// Fails (absent) when the display's white has no luminance or a tristimulus value that is not
// finite, or when the white is so faint that taking it to L* = 100 overflows.
std::optional<CielabGamut> cielab_gamut(const AdditiveDisplay& display);

// The CIELAB volume, in units of ΔL*·Δa*·Δb*.
double gamut_volume(const CielabGamut& gamut);

// The volume both solids share.
double gamut_intersection_volume(const CielabGamut& a, const CielabGamut& b);

// The reference colour spaces of the volume coverage: sRGB / BT.709, DCI-P3 and BT.2020 with
// their primaries from reference_gamuts, each with a D65 white (IEC 61966-2-1; SMPTE EG 432-1's
// D65 form of the DCI-P3 primaries, as displays use them; ITU-R BT.2020-2), black zero.
inline constexpr std::array<ReferenceId, 3> volume_references = {
    ReferenceId::srgb, ReferenceId::dci_p3, ReferenceId::bt2020};

// The solid of a reference colour space (computed once per process).
const CielabGamut& reference_cielab_gamut(ReferenceId id);

// The volume rings: for each L* from 10 to 100 in steps of 10, the volume from L* = 0 up to it,
// drawn as one radius per 10° hue sector (sector k spans k·10° to (k + 1)·10° of CIELAB hue
// angle) such that the sector's area in the a*b* plane, r²·Δh/2, is that sector's volume. The
// outermost ring's area is therefore the whole volume.
inline constexpr std::size_t ring_count = 10;
inline constexpr std::size_t ring_sectors = 36;
inline constexpr double ring_sector_deg = 360.0 / ring_sectors;

struct GamutRing {
  double l_star = 0;
  double volume = 0;                          // from L* = 0 to l_star
  std::array<double, ring_sectors> radius{};  // in units of a*, b*
};

std::array<GamutRing, ring_count> gamut_rings(const CielabGamut& gamut);

// A display's volume and its coverage of each reference: the volume both share over the
// reference's own volume × 100.
struct VolumeCoverage {
  ReferenceId reference = ReferenceId::srgb;
  double reference_volume = 0;
  double coverage_percent = 0;
};

struct ColourVolume {
  double volume = 0;
  std::array<VolumeCoverage, volume_references.size()> coverage{};
  std::array<GamutRing, ring_count> rings{};
};

ColourVolume colour_volume(const CielabGamut& gamut);

// The cube root as the solids' CIELAB takes it: for (6/29)³ < t < 1e300 within 3 units in the
// last place of the exact root and several times quicker than std::cbrt; elsewhere std::cbrt's.
double cielab_cube_root(double t);

}  // namespace spectrum_display
