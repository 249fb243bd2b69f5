#pragma once
// The error of the spectrum document library; to_string builds the Chinese text of every variant.

#include <string>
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

// A text in double quotes with '"' and '\' escaped by a backslash and control characters as
// escapes (\n, \t, \r, \0, \u{1b}), as the contract messages show the offending value.
std::string quoted_text(std::string_view text);

}  // namespace spectrum_io
