#pragma once
// The error of the spectrum document library; to_string builds the Chinese text of every variant.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace spectrum_io {

// Nothing here touches a file yet; the variant completes the vocabulary for those that will.
struct IoFailure {
  std::error_code error;
  bool operator==(const IoFailure&) const = default;
};

struct JsonFailure {
  std::string message;  // the JSON reader's fault text, with its line and column
  bool operator==(const JsonFailure&) const = default;
};

struct ContractViolation {
  std::string message;
  bool operator==(const ContractViolation&) const = default;
};

using SpectrumIoError = std::variant<IoFailure, JsonFailure, ContractViolation>;

std::string to_string(const SpectrumIoError& error);

// The contract faults of a baseline document, each with its text (built in error.cpp). Indices
// are 0-based sample positions.
ContractViolation wrong_schema_version(std::string_view found, std::string_view expected);
ContractViolation wrong_sample_count(std::size_t found, std::size_t expected);
ContractViolation sample_not_finite(std::size_t index);
ContractViolation wrong_wavelength_step(std::size_t index, double step_nm, double expected_nm);
ContractViolation wrong_wavelength_range(double first_nm, double last_nm, double expected_first_nm,
                                         double expected_last_nm);

// A text in double quotes with '"' and '\' escaped by a backslash and control characters as
// escapes (\n, \t, \r, \0, \u{1b}), as the contract messages show the offending value.
std::string quoted_text(std::string_view text);

}  // namespace spectrum_io
