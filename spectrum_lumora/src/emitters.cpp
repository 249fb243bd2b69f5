#include "spectrum_lumora/emitters.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_lumora {
namespace {

// The grid wavelength of the largest value (the first of equal maxima).
double peak_of(std::span<const double> values) {
  const auto largest = std::ranges::max_element(values);
  return spectrum_grid::wavelength_at(static_cast<std::size_t>(largest - values.begin()));
}

// exp(-ln 2 · (d / half)²): 1 at d = 0, one half at d = ±half.
double half_gaussian(double distance_nm, double half_width_nm) {
  const double ratio = distance_nm / half_width_nm;
  return std::exp(-std::numbers::ln2 * ratio * ratio);
}

const char* channel_name(Channel channel) {
  switch (channel) {
    case Channel::blue:
      return "蓝通道";
    case Channel::green:
      return "绿通道";
    case Channel::red:
      return "红通道";
  }
  return "";
}

// A source that is not a model takes its peak from its own data, so the request's peak is not
// used; a fixed spectrum or a band does not follow the current either. The note says so.
std::string source_note(Channel channel, const EmitterSource& source, double source_peak_nm,
                        double current_ma) {
  const std::string peak_key = channel == Channel::green ? "green_peak_nm" : "blue_peak_nm";
  const std::string where =
      "channels." + std::string(channel_key(channel)) + "." + std::string(source_key(source));
  std::string text = "[UserSource] " + std::string(channel_name(channel)) + "取自 " + where;
  if (std::holds_alternative<MeasuredLed>(source)) {
    text += "，在 " + spectrum_text::shortest(current_ma) + " mA 处";
  } else {
    text += "，不随电流变化";
  }
  return text + "；峰值 " + spectrum_text::shortest(source_peak_nm) +
         " nm 由光谱本身决定，请求的 " + peak_key + " 不使用。";
}

}  // namespace

std::string_view channel_key(Channel channel) {
  switch (channel) {
    case Channel::blue:
      return "blue";
    case Channel::green:
      return "green";
    case Channel::red:
      return "red";
  }
  return "";
}

std::string_view source_key(const EmitterSource& source) {
  constexpr std::string_view keys[] = {"model",    "template", "measured",
                                       "spectrum", "gaussian", "split_gaussian"};
  static_assert(std::size(keys) == std::variant_size_v<EmitterSource>);
  return keys[source.index()];
}

bool takes_peak(const EmitterSource& source) {
  return std::holds_alternative<BuiltinModel>(source) ||
         std::holds_alternative<TemplateLed>(source);
}

std::vector<double> gaussian_band(const GaussianBand& band) {
  std::vector<double> values(spectrum_grid::count);
  const double half = band.fwhm_nm / 2;
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = half_gaussian(spectrum_grid::wavelength_at(i) - band.peak_nm, half);
  }
  return values;
}

std::vector<double> split_gaussian_band(const SplitGaussianBand& band) {
  std::vector<double> values(spectrum_grid::count);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double distance = spectrum_grid::wavelength_at(i) - band.peak_nm;
    values[i] = half_gaussian(distance, distance < 0 ? band.short_hwhm_nm : band.long_hwhm_nm);
  }
  return values;
}

std::expected<std::vector<double>, LumoraError> measured_at(const MeasuredLed& led, Channel channel,
                                                            double current_ma) {
  std::vector<const MeasuredAtCurrent*> sorted;
  for (const MeasuredAtCurrent& measurement : led.measurements) sorted.push_back(&measurement);
  std::ranges::sort(sorted, {}, &MeasuredAtCurrent::current_ma);
  const double lowest = sorted.front()->current_ma;
  const double highest = sorted.back()->current_ma;
  if (!(current_ma >= lowest && current_ma <= highest)) {
    return std::unexpected(
        current_outside_measured(channel_key(channel), current_ma, lowest, highest));
  }
  // The first measurement at or above the current; at a measured current its spectrum as given.
  const auto above = std::ranges::find_if(
      sorted, [&](const MeasuredAtCurrent* m) { return m->current_ma >= current_ma; });
  const MeasuredAtCurrent& upper = **above;
  if (upper.current_ma == current_ma) return upper.spectrum;
  const MeasuredAtCurrent& lower = **(above - 1);
  const double t = (current_ma - lower.current_ma) / (upper.current_ma - lower.current_ma);
  std::vector<double> values(upper.spectrum.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = (1 - t) * lower.spectrum[i] + t * upper.spectrum[i];
  }
  return values;
}

std::expected<GeneratedChannel, LumoraError> emit_channel(const EmitterSource& source,
                                                          Channel channel, double peak_nm,
                                                          double current_ma) {
  assert(!std::holds_alternative<BuiltinModel>(source));
  const std::string_view key = channel_key(channel);
  if (const auto* led = std::get_if<TemplateLed>(&source)) {
    auto generated =
        generate_ingan_from(led->spectrum, led->template_current_ma, peak_nm, current_ma);
    if (!generated) return std::unexpected(source_failed(key, "template", generated.error()));
    return generated;
  }
  std::vector<double> values;
  if (const auto* measured = std::get_if<MeasuredLed>(&source)) {
    auto at_current = measured_at(*measured, channel, current_ma);
    if (!at_current) return std::unexpected(at_current.error());
    values = std::move(*at_current);
  } else if (const auto* fixed = std::get_if<FixedSpectrum>(&source)) {
    values = fixed->spectrum;
  } else if (const auto* band = std::get_if<GaussianBand>(&source)) {
    values = gaussian_band(*band);
  } else if (const auto* split = std::get_if<SplitGaussianBand>(&source)) {
    values = split_gaussian_band(*split);
  }
  const double source_peak = peak_of(values);
  GeneratedChannel generated{source_peak, current_ma, std::move(values), {}};
  if (channel != Channel::red) {
    generated.warnings.push_back(source_note(channel, source, source_peak, current_ma));
  }
  return generated;
}

}  // namespace spectrum_lumora
