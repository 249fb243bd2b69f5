#pragma once
// Shortest round-trip digits of a double and the two ways of laying them out.

#include <string>

namespace spectrum_text::detail {

// |value| = 0.d1d2...dn * 10^point, with the fewest digits that read back to the same double.
struct Digits {
  std::string digits;
  int point = 0;
};

// For a finite, non-zero magnitude.
Digits shortest_digits(double magnitude);

// Without exponent; a whole value gets `min_fraction` zeros after the point (0: no point).
std::string plain(const Digits& d, int min_fraction);

// d1.d2...dn e<exponent>, the exponent without plus sign or leading zeros: 1e-5, 1.5e16.
std::string exponential(const Digits& d);

}  // namespace spectrum_text::detail
