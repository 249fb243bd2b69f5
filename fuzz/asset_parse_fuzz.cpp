// Any text offered as a replacement spectrum file: either an asset on the standard grid with
// finite intensities, or an asset error naming the label.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_lumora/assets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumora_fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto asset = spectrum_lumora::SpectrumAsset::parse(text, "CF_R");
  if (!asset) {
    const auto* error = std::get_if<spectrum_lumora::AssetError>(&asset.error());
    require(error != nullptr, "a failure that is not an asset error");
    require(error->message.starts_with("CF_R"), "the message lacks its label", error->message);
    require(lumora_fuzz::is_valid_utf8(error->message), "the message is not UTF-8", error->message);
    return 0;
  }
  require(asset->wavelengths.size() == 401 && asset->intensities.size() == 401,
          "an accepted asset off the 401-point grid");
  for (std::size_t i = 0; i < asset->wavelengths.size(); ++i) {
    require(asset->wavelengths[i] == 380.0 + static_cast<double>(i), "an accepted grid fault");
    require(std::isfinite(asset->intensities[i]), "an accepted non-finite intensity");
  }
  return 0;
}
