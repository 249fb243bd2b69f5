#pragma once
// Faults of mixing and peak-normalising spectra. Every variant carries the values that caused it;
// to_string builds the user's text.

#include <cstddef>
#include <string>
#include <variant>

namespace spectrum_synthesizer {

// Raised by the intensity-column reader only.
struct EmptyColumn {};
struct NoValidValues {};
struct TooFewPoints {
  std::size_t count;
};
struct UnparsableValue {
  std::size_t position;  // one-based, counting non-blank cells
  std::string text;
};

// `name` is the coefficient's field name, 'a' to 'f'.
struct NegativeCoefficient {
  char name;
  double value;
};
struct NonFiniteCoefficient {
  char name;
  double value;
};
struct SpectrumCount {
  std::size_t min;
  std::size_t max;
  std::size_t actual;
};
struct ExtraCoefficient {
  std::size_t spectrum_count;
  char name;
  std::size_t position;  // one-based
};
struct LengthMismatch {
  std::size_t expected;
  std::size_t actual;
};
struct NonFiniteValue {};
struct NegativeMaximum {
  double maximum;
};
struct EmptySequence {};

using SynthesisError =
    std::variant<EmptyColumn, NoValidValues, TooFewPoints, UnparsableValue, NegativeCoefficient,
                 NonFiniteCoefficient, SpectrumCount, ExtraCoefficient, LengthMismatch,
                 NonFiniteValue, NegativeMaximum, EmptySequence>;

std::string to_string(const SynthesisError& error);

}  // namespace spectrum_synthesizer
