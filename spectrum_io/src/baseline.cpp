#include "spectrum_io/baseline.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

#include "spectrum_core/json_fields.hpp"
#include "spectrum_core/types.hpp"
#include "spectrum_core/types_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_io {

// Defined in the source generated from data/ingan_baseline_20ma.json at build time.
extern const std::string_view builtin_baseline_text;

namespace {

using spectrum_text::JsonValue;

constexpr std::string_view expected_schema_version = "1.0";
// A step counts as 1 nm when |d - 1| is below this; the range ends may be off by at most this.
constexpr double wavelength_tolerance_nm = 1e-9;

std::unexpected<SpectrumIoError> json_failure(std::string message) {
  return std::unexpected(SpectrumIoError{JsonFailure{std::move(message)}});
}

std::unexpected<SpectrumIoError> contract_violation(ContractViolation fault) {
  return std::unexpected(SpectrumIoError{std::move(fault)});
}

std::expected<BaselineSample, std::string> sample_from_json(const JsonValue& value) {
  const auto object = spectrum_core::open_object(value, "struct BaselineSample");
  if (!object) return std::unexpected(object.error());
  const auto wavelength = object->number("wavelength_nm");
  if (!wavelength) return std::unexpected(wavelength.error());
  const auto intensity = object->number("relative_intensity");
  if (!intensity) return std::unexpected(intensity.error());
  return BaselineSample{*wavelength, *intensity};
}

std::expected<BaselineSpectrum, std::string> baseline_from_json(const JsonValue& value) {
  const auto object = spectrum_core::open_object(value, "struct BaselineSpectrum");
  if (!object) return std::unexpected(object.error());
  BaselineSpectrum baseline;
  for (auto [key, field] : {std::pair{"schema_version", &BaselineSpectrum::schema_version},
                            std::pair{"dataset_id", &BaselineSpectrum::dataset_id}}) {
    auto text = object->text(key);
    if (!text) return std::unexpected(text.error());
    baseline.*field = std::move(*text);
  }
  const auto current = object->number("reference_current_ma");
  if (!current) return std::unexpected(current.error());
  baseline.reference_current_ma = *current;
  for (auto [key, field] :
       {std::pair{"declared_system", &BaselineSpectrum::declared_system},
        std::pair{"wavelength_unit", &BaselineSpectrum::wavelength_unit},
        std::pair{"intensity_kind", &BaselineSpectrum::intensity_kind},
        std::pair{"source_description", &BaselineSpectrum::source_description}}) {
    auto text = object->text(key);
    if (!text) return std::unexpected(text.error());
    baseline.*field = std::move(*text);
  }
  const auto samples = object->member("samples", [](const JsonValue& member) {
    return spectrum_text::read_array(member, "a sequence");
  });
  if (!samples) return std::unexpected(samples.error());
  baseline.samples.reserve((*samples)->size());
  for (const JsonValue& element : **samples) {
    const auto sample = sample_from_json(element);
    if (!sample) return std::unexpected(sample.error());
    baseline.samples.push_back(*sample);
  }
  return baseline;
}

}  // namespace

std::expected<BaselineSpectrum, SpectrumIoError> BaselineSpectrum::from_json_str(
    std::string_view text) {
  const auto tree = spectrum_text::parse_json(text);
  if (!tree) return json_failure(tree.error());
  auto baseline = baseline_from_json(*tree);
  if (!baseline) return json_failure(std::move(baseline.error()));
  return std::move(*baseline);
}

std::expected<void, SpectrumIoError> BaselineSpectrum::validate() const {
  if (schema_version != expected_schema_version) {
    return contract_violation(wrong_schema_version(schema_version, expected_schema_version));
  }
  if (samples.size() != spectrum_grid::count) {
    return contract_violation(wrong_sample_count(samples.size(), spectrum_grid::count));
  }
  const auto finite = [](const BaselineSample& sample) {
    return std::isfinite(sample.wavelength_nm) && std::isfinite(sample.relative_intensity);
  };
  if (!finite(samples[0])) return contract_violation(sample_not_finite(0));
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (!finite(samples[i])) {
      return contract_violation(sample_not_finite(i));
    }
    const double step = samples[i].wavelength_nm - samples[i - 1].wavelength_nm;
    if (!(std::fabs(step - spectrum_grid::step_nm) < wavelength_tolerance_nm)) {
      return contract_violation(wrong_wavelength_step(i, step, spectrum_grid::step_nm));
    }
  }
  const double first = samples.front().wavelength_nm;
  const double last = samples.back().wavelength_nm;
  if (std::fabs(first - spectrum_grid::first_nm) > wavelength_tolerance_nm ||
      std::fabs(last - spectrum_grid::last_nm) > wavelength_tolerance_nm) {
    return contract_violation(
        wrong_wavelength_range(first, last, spectrum_grid::first_nm, spectrum_grid::last_nm));
  }
  return {};
}

spectrum_core::TemplateData BaselineSpectrum::to_template_data() const {
  spectrum_core::TemplateData data;
  data.wavelengths_nm.reserve(samples.size());
  data.intensities.reserve(samples.size());
  for (const BaselineSample& sample : samples) {
    data.wavelengths_nm.push_back(sample.wavelength_nm);
    data.intensities.push_back(sample.relative_intensity);
  }
  return data;
}

std::string_view builtin_baseline_json() { return builtin_baseline_text; }

}  // namespace spectrum_io
