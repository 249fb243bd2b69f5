#pragma once
// The four-key spectrum record in which the red channel and the colour filters travel, and the
// four measured spectra built into the program (documents in spectrum_lumora/data/).

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_lumora/error.hpp"

namespace spectrum_lumora {

// One spectrum on the standard grid, relative units; nothing here scales, smooths or clips it.
struct SpectrumAsset {
  std::string name;                 // display name
  std::string description;          // origin, grid, treatment
  std::vector<double> wavelengths;  // exactly 380, 381, ..., 780 nm
  std::vector<double> intensities;  // one finite value per wavelength; negative values allowed

  // Reads one asset document and checks it against the standard grid. `label` names the spectrum
  // in the messages; a failure is an `AssetError` carrying the finished message.
  static std::expected<SpectrumAsset, LumoraError> parse(std::string_view text,
                                                         std::string_view label);
};

// The built-in assets: each embedded document is parsed once per process and every call returns
// a copy of that result.
std::expected<SpectrumAsset, LumoraError> builtin_red();   // KSF red phosphor emission
std::expected<SpectrumAsset, LumoraError> builtin_cf_r();  // red colour-filter transmission
std::expected<SpectrumAsset, LumoraError> builtin_cf_g();  // green colour-filter transmission
std::expected<SpectrumAsset, LumoraError> builtin_cf_b();  // blue colour-filter transmission

// The same results without the copy: shared, read-only, alive until the process ends.
using SharedAsset = const std::expected<SpectrumAsset, LumoraError>&;
SharedAsset shared_red();
SharedAsset shared_cf_r();
SharedAsset shared_cf_g();
SharedAsset shared_cf_b();

}  // namespace spectrum_lumora
