#pragma once
// The finiteness check every reader of sample lists makes, and the maximum of finite samples.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace spectrum_grid {

// Whether every value is finite (no infinity, no NaN). The lists checked are nearly always
// finite, so the loop never stops early and uses integer operations only, which the compiler
// turns into vector code: a value is not finite when its exponent bits are all ones, and exactly
// then adding 2^52 to those bits alone carries into the sign bit.
inline bool all_finite(std::span<const double> values) {
  constexpr std::uint64_t exponent_bits = 0x7ff0'0000'0000'0000;
  std::uint64_t carries = 0;
  for (const double value : values) {
    carries |= (std::bit_cast<std::uint64_t>(value) & exponent_bits) + (std::uint64_t{1} << 52);
  }
  return (carries >> 63) == 0;
}

// The fold m = max(m, v) from -inf over values that are all finite; -inf for none. The running
// maximum is kept in four lanes (every fourth value), so that one comparison need not wait for the
// one before. The largest of finite values is one number in whatever order they are compared,
// except for the sign of a zero maximum, which is the first zero's: that case is folded again.
inline double largest_finite(std::span<const double> values) {
  constexpr double none = -std::numeric_limits<double>::infinity();
  std::array<double, 4> lanes = {none, none, none, none};
  std::size_t i = 0;
  for (; i + lanes.size() <= values.size(); i += lanes.size()) {
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      lanes[lane] = std::max(lanes[lane], values[i + lane]);
    }
  }
  for (; i < values.size(); ++i) lanes[0] = std::max(lanes[0], values[i]);
  double largest = std::max({lanes[0], lanes[1], lanes[2], lanes[3]});
  if (largest == 0) {
    largest = none;
    for (const double value : values) largest = std::max(largest, value);
  }
  return largest;
}

}  // namespace spectrum_grid
