#pragma once
// The baseline document: the 20 mA InGaN blue measurement the model deforms, as JSON. Read it
// (from_json_str), check it against its contract (validate) and hand it to the model library
// (to_template_data), in this order.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_core/template.hpp"
#include "spectrum_io/error.hpp"

namespace spectrum_io {

struct BaselineSample {
  double wavelength_nm = 0;
  double relative_intensity = 0;  // raw; instrument noise leaves some slightly negative

  bool operator==(const BaselineSample&) const = default;
};

// The contract checks only schema_version and samples; the other fields are kept as read.
struct BaselineSpectrum {
  std::string schema_version;
  std::string dataset_id;
  double reference_current_ma = 0;
  std::string declared_system;
  std::string wavelength_unit;
  std::string intensity_kind;
  std::string source_description;
  std::vector<BaselineSample> samples;

  // All eight keys required; unknown keys ignored; faults are JsonFailure. No contract check.
  static std::expected<BaselineSpectrum, SpectrumIoError> from_json_str(std::string_view text);

  // Version "1.0", 401 finite samples 1 nm apart from 380 to 780 nm; the first fault as
  // ContractViolation.
  std::expected<void, SpectrumIoError> validate() const;

  // The samples' wavelengths and raw intensities in order, negatives included.
  spectrum_core::TemplateData to_template_data() const;

  bool operator==(const BaselineSpectrum&) const = default;
};

// The baseline document the program carries (data/ingan_baseline_20ma.json): pretty-printed JSON
// with CR LF line ends.
std::string_view builtin_baseline_json();

}  // namespace spectrum_io
