#include "spectrum_lumora/assets.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "spectrum_core/types.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_lumora {

// The documents of data/, compiled in by lumora_embed_text.
extern const std::string_view builtin_red_text;
extern const std::string_view builtin_cf_r_text;
extern const std::string_view builtin_cf_g_text;
extern const std::string_view builtin_cf_b_text;

namespace {
using spectrum_text::JsonValue;

// Fields are read in document order (a wrongly typed value is reported where it stands); absent
// ones are reported afterwards in declaration order, at the end of the object.
std::expected<SpectrumAsset, std::string> read_asset(std::string_view text) {
  auto root = spectrum_text::parse_json(text);
  if (!root) return std::unexpected(root.error());
  auto object = spectrum_text::read_object(*root, "struct SpectrumAsset");
  if (!object) return std::unexpected(object.error());

  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::vector<double>> wavelengths;
  std::optional<std::vector<double>> intensities;
  for (const auto& [key, value] : **object) {
    if (key == "name" || key == "description") {
      auto read = spectrum_text::read_string(value);
      if (!read) return std::unexpected(read.error());
      (key == "name" ? name : description) = std::move(*read);
    } else if (key == "wavelengths" || key == "intensities") {
      auto read = spectrum_text::read_double_list(value);
      if (!read) return std::unexpected(read.error());
      (key == "wavelengths" ? wavelengths : intensities) = std::move(*read);
    }
  }
  if (!name) return std::unexpected(spectrum_text::missing_field("name", *root));
  if (!description) return std::unexpected(spectrum_text::missing_field("description", *root));
  if (!wavelengths) return std::unexpected(spectrum_text::missing_field("wavelengths", *root));
  if (!intensities) return std::unexpected(spectrum_text::missing_field("intensities", *root));
  return SpectrumAsset{std::move(*name), std::move(*description), std::move(*wavelengths),
                       std::move(*intensities)};
}

// The first fault of an asset against the standard grid, as the detail of its message.
std::optional<std::string> grid_fault(const SpectrumAsset& asset) {
  if (asset.wavelengths.size() != spectrum_grid::count ||
      asset.intensities.size() != spectrum_grid::count) {
    return asset_count_fault(spectrum_grid::count, asset.wavelengths.size(),
                             asset.intensities.size());
  }
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    if (asset.wavelengths[i] != spectrum_grid::first_nm + static_cast<double>(i)) {
      return asset_wavelength_fault(i, asset.wavelengths[i]);
    }
  }
  for (double value : asset.intensities) {
    if (!std::isfinite(value)) return asset_not_finite_fault();
  }
  return std::nullopt;
}

}  // namespace

std::expected<SpectrumAsset, LumoraError> SpectrumAsset::parse(std::string_view text,
                                                               std::string_view label) {
  auto asset = read_asset(text);
  if (!asset) {
    return std::unexpected(asset_unreadable(label, asset.error()));
  }
  if (auto fault = grid_fault(*asset)) {
    return std::unexpected(asset_off_grid(label, *fault));
  }
  return std::move(*asset);
}

// The embedded documents never change, so their parse gives the same asset (or error) every
// time: each is parsed once per process, on first use (a thread-safe initialisation), and every
// call shares that one result (builtin_*: a copy of it).
SharedAsset shared_red() {
  static const auto asset = SpectrumAsset::parse(builtin_red_text, "KSF红通道谱");
  return asset;
}

SharedAsset shared_cf_r() {
  static const auto asset = SpectrumAsset::parse(builtin_cf_r_text, "CF_R");
  return asset;
}

SharedAsset shared_cf_g() {
  static const auto asset = SpectrumAsset::parse(builtin_cf_g_text, "CF_G");
  return asset;
}

SharedAsset shared_cf_b() {
  static const auto asset = SpectrumAsset::parse(builtin_cf_b_text, "CF_B");
  return asset;
}

std::expected<SpectrumAsset, LumoraError> builtin_red() { return shared_red(); }
std::expected<SpectrumAsset, LumoraError> builtin_cf_r() { return shared_cf_r(); }
std::expected<SpectrumAsset, LumoraError> builtin_cf_g() { return shared_cf_g(); }
std::expected<SpectrumAsset, LumoraError> builtin_cf_b() { return shared_cf_b(); }

}  // namespace spectrum_lumora
