#pragma once
// Where each channel's emission comes from: the built-in models, the user's own LED as the
// template the InGaN model deforms, the same LED measured at several currents, a fixed measured
// spectrum, or a band of a given shape (Gaussian, split Gaussian).

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "spectrum_lumora/error.hpp"
#include "spectrum_lumora/generate.hpp"

namespace spectrum_lumora {

// Today's channel: the InGaN model on the built-in 20 mA template (blue, green) or the KSF red
// (or its replacement under overrides.red).
struct BuiltinModel {
  bool operator==(const BuiltinModel&) const = default;
};

// The user's LED measured at one current, deformed by the InGaN model to any peak and current:
// the peak moves from the template's own peak, the width follows the model's law counted from
// `template_current_ma`.
struct TemplateLed {
  std::vector<double> spectrum;  // on the standard grid
  double template_current_ma = 20;
  bool operator==(const TemplateLed&) const = default;
};

struct MeasuredAtCurrent {
  double current_ma = 0;
  std::vector<double> spectrum;  // on the standard grid, as measured (not normalised)
  bool operator==(const MeasuredAtCurrent&) const = default;
};

// The same LED measured at several currents. Between two measured currents the spectrum is
// interpolated linearly in current, wavelength by wavelength, on the spectra as given; at a
// measured current it is that spectrum. The peak follows the data.
struct MeasuredLed {
  std::vector<MeasuredAtCurrent> measurements;  // in the request's order
  bool operator==(const MeasuredLed&) const = default;
};

// A measured spectrum used as it is (a phosphor, a quantum-dot film, a whole pc-LED channel).
struct FixedSpectrum {
  std::vector<double> spectrum;  // on the standard grid
  bool operator==(const FixedSpectrum&) const = default;
};

// exp(-4 ln 2 (λ - peak)² / FWHM²).
struct GaussianBand {
  double peak_nm = 0;
  double fwhm_nm = 0;
  bool operator==(const GaussianBand&) const = default;
};

// Two half Gaussians joined at the peak (the two-piece or split normal; K. F. Wallis, Statistical
// Science 29(1), 106–112 (2014), doi:10.1214/13-STS417, traces it), each side falling to half at
// its own distance from the peak: phosphor and quantum-dot bands with a longer tail on one side.
// The band's FWHM is the sum of the two.
struct SplitGaussianBand {
  double peak_nm = 0;
  double short_hwhm_nm = 0;  // half width at half maximum towards shorter wavelengths
  double long_hwhm_nm = 0;   // towards longer wavelengths
  bool operator==(const SplitGaussianBand&) const = default;
};

using EmitterSource = std::variant<BuiltinModel, TemplateLed, MeasuredLed, FixedSpectrum,
                                   GaussianBand, SplitGaussianBand>;

// The request's "channels": each channel's source, the built-in one where not given.
struct ChannelSources {
  EmitterSource blue = BuiltinModel{};
  EmitterSource green = BuiltinModel{};
  EmitterSource red = BuiltinModel{};
  bool operator==(const ChannelSources&) const = default;
};

enum class Channel { blue, green, red };

// "blue", "green", "red": the channel's key under "channels".
std::string_view channel_key(Channel channel);

// The source's key in the request: "model", "template", "measured", "spectrum", "gaussian",
// "split_gaussian".
std::string_view source_key(const EmitterSource& source);

// Whether the source makes its spectrum from the request's peak (the model and a template do; a
// measured or fixed spectrum and a band with its own peak do not).
bool takes_peak(const EmitterSource& source);

// The narrowest band the grid can carry: below its step a band falls between the samples.
inline constexpr double narrowest_band_nm = 1;

// A source that is not the built-in model, on the standard grid at the channel's current.
// `peak_nm` is the request's peak (used by a template only). The channel's intensities are the
// source's spectrum (the caller normalises); its peak_nm is the peak the source gives; its
// warnings say what the source did.
std::expected<GeneratedChannel, LumoraError> emit_channel(const EmitterSource& source,
                                                          Channel channel, double peak_nm,
                                                          double current_ma);

// The measured LED at `current_ma` by the interpolation stated at MeasuredLed; an error names the
// channel, the current and the measured range.
std::expected<std::vector<double>, LumoraError> measured_at(const MeasuredLed& led, Channel channel,
                                                            double current_ma);

// The band on the standard grid, peak value 1 at the peak wavelength (when on the grid).
std::vector<double> gaussian_band(const GaussianBand& band);
std::vector<double> split_gaussian_band(const SplitGaussianBand& band);

}  // namespace spectrum_lumora
