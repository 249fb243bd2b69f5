#pragma once
// The error of one synthesis. Variants that wrap another library's error carry it whole; the
// others carry a finished message.

#include <string>
#include <variant>

#include "spectrum_checker/error.hpp"
#include "spectrum_colorimeter/error.hpp"
#include "spectrum_core/error.hpp"
#include "spectrum_synthesizer/error.hpp"

namespace spectrum_lumora {

struct AssetError {
  std::string message;
};
struct GenerationError {
  spectrum_core::SpectrumError error;
};
struct BaselineError {
  std::string message;
};
struct SynthesisFailure {
  spectrum_synthesizer::SynthesisError error;
};
struct ColorimeterFailure {
  spectrum_colorimeter::ColorimeterError error;
};
struct CheckerFailure {
  spectrum_checker::CheckerError error;
};
struct OptimizeError {
  std::string message;
};
struct InvalidInputError {
  std::string message;
};

using LumoraError =
    std::variant<AssetError, GenerationError, BaselineError, SynthesisFailure, ColorimeterFailure,
                 CheckerFailure, OptimizeError, InvalidInputError>;

// Display text with the variant's prefix ("输入非法: ..."), as the window shows it.
std::string to_string(const LumoraError& error);

// The text of the error document: the carried message alone for the variants that carry a plain
// message, the full display text for those that wrap another library's error.
std::string error_document_message(const LumoraError& error);

}  // namespace spectrum_lumora
