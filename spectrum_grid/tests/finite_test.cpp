#include "spectrum_grid/finite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace spectrum_grid {
namespace {

bool reference(const std::vector<double>& values) {
  return std::ranges::all_of(values, [](double v) { return std::isfinite(v); });
}

// Each special value alone, and at every position of a list of ordinary values.
TEST(AllFinite, AgreesWithIsfiniteOnTheEdgesOfTheExponent) {
  using limits = std::numeric_limits<double>;
  const double specials[] = {
      0.0,
      -0.0,
      limits::denorm_min(),
      -limits::denorm_min(),
      limits::min(),
      limits::max(),
      -limits::max(),
      limits::infinity(),
      -limits::infinity(),
      limits::quiet_NaN(),
      -limits::quiet_NaN(),
      limits::signaling_NaN(),
      std::bit_cast<double>(std::uint64_t{0x7ff0'0000'0000'0001}),  // the smallest NaN payload
      std::bit_cast<double>(std::uint64_t{0xffff'ffff'ffff'ffff}),
      std::bit_cast<double>(std::uint64_t{0x7fef'ffff'ffff'ffff}),  // the largest finite
  };
  EXPECT_TRUE(all_finite({}));
  for (const double special : specials) {
    for (std::size_t at = 0; at < 5; ++at) {
      std::vector<double> values = {1.0, -2.5, 380.0, 1e300, 5e-324};
      values[at] = special;
      ASSERT_EQ(all_finite(values), reference(values)) << special << " at " << at;
    }
    ASSERT_EQ(all_finite(std::vector<double>{special}), std::isfinite(special)) << special;
  }
}

TEST(AllFinite, AgreesWithIsfiniteOnRandomBitPatterns) {
  std::mt19937_64 random(11);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<double> values(1 + trial % 7);
    for (double& value : values) {
      std::uint64_t bits = random();
      // One in four with an exponent of all ones, so both answers come up often.
      if (random() % 4 == 0) bits |= 0x7ff0'0000'0000'0000;
      value = std::bit_cast<double>(bits);
    }
    ASSERT_EQ(all_finite(values), reference(values)) << trial;
  }
}

// The lanes must give the plain fold's value to the bit, the sign of a zero maximum included.
TEST(LargestFinite, GivesThePlainFoldsValue) {
  const auto fold = [](const std::vector<double>& values) {
    double largest = -std::numeric_limits<double>::infinity();
    for (const double value : values) largest = std::max(largest, value);
    return largest;
  };
  std::mt19937_64 random(5);
  const double pool[] = {0.0, -0.0, -1.0, -5e-324, 2.5, 1e308, -1e308, 0.75};
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<double> values(trial % 11);
    // Most lists from zeros and negatives only, where the sign of a zero maximum matters.
    const std::size_t choices = trial % 3 == 0 ? std::size(pool) : 4;
    for (double& value : values) value = pool[random() % choices];
    const double expected = fold(values);
    const double got = largest_finite(values);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << trial;
  }
}

}  // namespace
}  // namespace spectrum_grid
