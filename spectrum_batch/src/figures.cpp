#include "spectrum_batch/figures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "spectrum_batch/error.hpp"
#include "spectrum_colorimeter/illuminants.hpp"
#include "spectrum_core/metrics.hpp"
#include "spectrum_display/photometry.hpp"
#include "spectrum_files/grid.hpp"
#include "spectrum_lumora/pipeline.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_batch {

namespace {

using spectrum_colorimeter::chromaticity;
using spectrum_colorimeter::compute_xyz;
using spectrum_colorimeter::Xyz;
using spectrum_grid::count;

std::vector<Xy> locus_of(spectrum_colorimeter::Observer observer) {
  const auto& cmf = spectrum_colorimeter::color_matching(observer);
  std::vector<Xy> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Xyz xyz{cmf.x_bar[i], cmf.y_bar[i], cmf.z_bar[i]};
    out[i] = chromaticity(xyz).value_or(Xy{});
  }
  return out;
}

// The spectrum locus of an observer, one point per grid wavelength, each built once.
const std::vector<Xy>& locus(spectrum_colorimeter::Observer observer) {
  using enum spectrum_colorimeter::Observer;
  static const std::vector<Xy> product_points = locus_of(product);
  static const std::vector<Xy> cie1931_points = locus_of(cie1931_1nm);
  static const std::vector<Xy> cie1964_points = locus_of(cie1964_10deg_1nm);
  switch (observer) {
    case cie1931_1nm:
      return cie1931_points;
    case cie1964_10deg_1nm:
      return cie1964_points;
    case product:
      break;
  }
  return product_points;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Where the ray from `from` along (dx, dy) meets the segment a-b: the ray's parameter t (> 0)
// and the segment's s (0..1).
std::optional<std::pair<double, double>> ray_hit(const Xy& from, double dx, double dy, const Xy& a,
                                                 const Xy& b) {
  const double ex = b.x - a.x;
  const double ey = b.y - a.y;
  const double denominator = cross(dx, dy, ex, ey);
  if (denominator == 0) return std::nullopt;
  const double t = cross(a.x - from.x, a.y - from.y, ex, ey) / denominator;
  const double s = cross(a.x - from.x, a.y - from.y, dx, dy) / denominator;
  if (!(t > 0) || s < 0 || s > 1) return std::nullopt;
  return std::pair{t, s};
}

struct LocusHit {
  double t = 0;
  double wavelength_nm = 0;
  bool purple = false;
};

// The nearest crossing of the boundary (locus and purple line) along the ray.
std::optional<LocusHit> first_hit(const Xy& from, double dx, double dy, bool spectral_only,
                                  spectrum_colorimeter::Observer observer) {
  const auto& points = locus(observer);
  std::optional<LocusHit> best;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (const auto hit = ray_hit(from, dx, dy, points[k], points[k + 1])) {
      if (!best || hit->first < best->t) {
        best = LocusHit{hit->first, spectrum_grid::wavelength_at(k) + hit->second, false};
      }
    }
  }
  if (!spectral_only) {
    if (const auto hit = ray_hit(from, dx, dy, points.back(), points.front())) {
      if (!best || hit->first < best->t) best = LocusHit{hit->first, 0, true};
    }
  }
  return best;
}

}  // namespace

Illuminant cie_d65() {
  Illuminant out{"D65", {}};
  std::ranges::copy(spectrum_colorimeter::cie_d65(), out.values.begin());
  return out;
}

Illuminant cie_a() {
  // S_A(λ) = 100 (560/λ)^5 (exp(c2 / (2848 × 560)) − 1) / (exp(c2 / (2848 λ)) − 1), λ in nm.
  constexpr double c2_nm_k = 1.435e7;
  constexpr double temperature_k = 2848;
  Illuminant out{"A", {}};
  const double at_560 = std::expm1(c2_nm_k / (temperature_k * 560));
  for (std::size_t i = 0; i < count; ++i) {
    const double nm = spectrum_grid::wavelength_at(i);
    out.values[i] =
        100 * std::pow(560 / nm, 5) * at_560 / std::expm1(c2_nm_k / (temperature_k * nm));
  }
  return out;
}

std::expected<Illuminant, std::string> default_backlight_white(
    spectrum_colorimeter::Observer observer) {
  spectrum_lumora::StudioInput design;
  design.observer = observer;
  const auto report = spectrum_lumora::run(design);
  if (!report) return std::unexpected(spectrum_lumora::to_string(report.error()));
  Illuminant out{backlight_white_name(), {}};
  std::copy_n(report->white_spectrum.begin(), count, out.values.begin());
  return out;
}

std::optional<DominantWavelength> dominant_wavelength(const Xy& colour, const Xy& white,
                                                      spectrum_colorimeter::Observer observer) {
  const double dx = colour.x - white.x;
  const double dy = colour.y - white.y;
  if (std::hypot(dx, dy) < 1e-9) return std::nullopt;
  const auto hit = first_hit(white, dx, dy, false, observer);
  if (!hit) return std::nullopt;
  if (!hit->purple) return DominantWavelength{hit->wavelength_nm, false, 1 / hit->t};
  // A purple: the purity is measured to the purple line, the wavelength found the other way.
  const auto back = first_hit(white, -dx, -dy, true, observer);
  if (!back) return std::nullopt;
  return DominantWavelength{back->wavelength_nm, true, 1 / hit->t};
}

HalfPeakBand half_peak_band(std::span<const double, count> values, std::size_t peak_index) {
  // The FWHM of an emitter is measured by the same crossing (spectrum_core), so a filter and an
  // emitter of one shape get one width.
  const double level = values[peak_index] / 2;
  const auto& nm = spectrum_grid::wavelengths_nm;
  HalfPeakBand band;
  if (const auto first = spectrum_core::half_max_crossing(nm, values, peak_index, -1, level)) {
    band.first_nm = *first;
  } else {
    band.first_nm = spectrum_grid::first_nm;
    band.open_first = true;
  }
  if (const auto last = spectrum_core::half_max_crossing(nm, values, peak_index, +1, level)) {
    band.last_nm = *last;
  } else {
    band.last_nm = spectrum_grid::last_nm;
    band.open_last = true;
  }
  return band;
}

std::expected<FilterFigures, std::string> filter_figures(
    std::span<const double, count> transmission, const Illuminant& illuminant,
    spectrum_colorimeter::Observer observer) {
  // The light through the filter, multiplied as the panel analysis multiplies backlight and
  // filter, so that under the backlight white the colours are the panel's primaries to the bit.
  Grid through;
  for (std::size_t i = 0; i < count; ++i) through[i] = illuminant.values[i] * transmission[i];
  const Xyz xyz = compute_xyz(through, observer);
  const Xyz white_xyz = compute_xyz(illuminant.values, observer);
  const auto xy = chromaticity(xyz);
  const auto uv = spectrum_display::uv_from_xyz(xyz);
  const auto white = chromaticity(white_xyz);
  if (!xy || !uv || !white || !(white_xyz.Y > 0)) {
    const bool overflow = !std::isfinite(xyz.X + xyz.Y + xyz.Z);
    return std::unexpected(message(RowFault{FilterPassesNoLight{illuminant.name, overflow}}));
  }
  FilterFigures figures;
  figures.xy = *xy;
  figures.uv = *uv;
  figures.luminous_transmittance = xyz.Y / white_xyz.Y;
  figures.dominant = dominant_wavelength(*xy, *white, observer);
  const auto peak = std::ranges::max_element(transmission);
  const auto peak_index = static_cast<std::size_t>(peak - transmission.begin());
  figures.peak_nm = spectrum_grid::wavelength_at(peak_index);
  figures.peak_transmission = *peak;
  figures.passband = half_peak_band(transmission, peak_index);
  figures.outside_0_1 = std::ranges::any_of(transmission, [](double t) { return t < 0 || t > 1; });
  return figures;
}

DatasheetFigures datasheet_figures(std::span<const double, count> spectrum, const Uv& uv,
                                   const DatasheetRequest& request) {
  DatasheetFigures figures;
  // The spectrum is finite and on the grid here, so the only failure left is a light with
  // nothing in the band a figure weighs: that figure stays absent.
  if (const auto alpha =
          spectrum_display::alpha_opic_figures(spectrum, request.luminance_cd_m2.value_or(0))) {
    figures.alpha_opic = *alpha;
    if (request.luminance_cd_m2) figures.melanopic_edl_cd_m2 = alpha->melanopic_edl_cd_m2;
  }
  if (const auto ratios = spectrum_display::blue_ratios(spectrum)) figures.blue_ratios = *ratios;
  figures.reference = request.white;
  const auto& reference = spectrum_display::reference_white(request.white);
  // Every reference white is a chromaticity well inside the diagram.
  figures.from_reference =
      spectrum_display::white_distance(uv, *spectrum_display::uv_from_xy(reference.xy));
  return figures;
}

std::expected<EmitterFigures, std::string> emitter_figures(
    std::span<const double, count> spectrum, bool judge_eye_comfort,
    spectrum_colorimeter::Observer observer, const std::optional<DatasheetRequest>& datasheet) {
  const Xyz xyz = compute_xyz(spectrum, observer);
  const auto xy = chromaticity(xyz);
  const auto uv = spectrum_display::uv_from_xyz(xyz);
  if (!xy || !uv) {
    const bool overflow = !std::isfinite(xyz.X + xyz.Y + xyz.Z);
    return std::unexpected(message(RowFault{NoChromaticity{overflow}}));
  }
  EmitterFigures figures;
  figures.xy = *xy;
  figures.uv = *uv;
  if (const auto cct = spectrum_display::cct_duv(xyz, observer)) figures.cct = *cct;
  const auto peak = std::ranges::max_element(spectrum);
  const auto peak_index = static_cast<std::size_t>(peak - spectrum.begin());
  figures.peak_nm = spectrum_grid::wavelength_at(peak_index);
  if (*peak > 0) {
    // spectrum_core measures a spectrum normalised to a peak of 1.
    std::vector<double> normalised(spectrum.begin(), spectrum.end());
    for (double& value : normalised) value /= *peak;
    const auto& nm = spectrum_grid::wavelengths_nm;
    if (const auto metrics = spectrum_core::compute_metrics(0, 0, nm, normalised)) {
      figures.centroid_nm = metrics->centroid_nm;
      figures.fwhm_nm = metrics->sampled_fwhm_nm;
    }
  }
  if (const auto ler = spectrum_display::ler_lm_per_w(spectrum)) figures.ler_lm_per_w = *ler;
  if (const auto kb = spectrum_display::kb_w_per_lm(spectrum)) figures.kb_w_per_lm = *kb;
  if (judge_eye_comfort) {
    auto report = spectrum_lumora::judge_white(spectrum);
    if (!report) return std::unexpected(spectrum_lumora::to_string(report.error()));
    figures.eye_comfort = std::move(*report);
  }
  if (datasheet) figures.datasheet = datasheet_figures(spectrum, *uv, *datasheet);
  return figures;
}

}  // namespace spectrum_batch
