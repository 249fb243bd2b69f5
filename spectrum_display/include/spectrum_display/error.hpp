#pragma once
// Why a display figure could not be computed. Every text the user reads is built in error.cpp.

#include <cstddef>
#include <string>
#include <variant>

namespace spectrum_display {

// A spectrum that is not one value per grid wavelength.
struct WrongLength {
  std::string input;   // the input as the caller spells it: "backlight", "cf_r", ...
  std::size_t actual;  // the number of values received
};

// A spectrum holding NaN or an infinity.
struct NonFiniteValues {
  std::string input;
};

// A spectrum whose sum, luminance or tristimulus total is not positive, so a ratio over it has no
// value.
struct NoLight {
  std::string input;
};

// A chromaticity that cannot be formed (X + Y + Z or the u′v′ denominator not positive, or a
// coordinate not finite).
struct UndefinedChromaticity {
  std::string input;
};

// The chromaticity lies nearest to the Planckian locus outside the range where the correlated
// colour temperature is defined (min_cct_k .. max_cct_k).
struct CctOutOfRange {};

// A scalar input that must be finite and not negative.
struct InvalidValue {
  std::string input;
  double value;
};

using DisplayError = std::variant<WrongLength, NonFiniteValues, NoLight, UndefinedChromaticity,
                                  CctOutOfRange, InvalidValue>;

// The message shown to the user, in Chinese.
std::string to_string(const DisplayError& error);

}  // namespace spectrum_display
