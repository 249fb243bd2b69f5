#include "spectrum_core/interpolate.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace spectrum_core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Linear, InterpolatesInsideAndIncludesBothEnds) {
  const std::vector<double> xs{0, 1, 2, 4, 8};
  const std::vector<double> ys{10, 20, 40, 0, -8};
  EXPECT_EQ(linear(xs, ys, 0), 10.0);
  EXPECT_EQ(linear(xs, ys, 8), -8.0);
  EXPECT_EQ(linear(xs, ys, 2), 40.0);
  EXPECT_EQ(linear(xs, ys, 0.5), 15.0);
  EXPECT_EQ(linear(xs, ys, 3), 20.0);
  EXPECT_EQ(linear(xs, ys, 6), -4.0);
  // Two points take the direct bracket.
  EXPECT_EQ(linear(std::vector<double>{1, 3}, std::vector<double>{2, 6}, 2.5), 5.0);
}

TEST(Linear, GivesNoneOutsideOrForDegenerateInput) {
  const std::vector<double> xs{0, 1, 2};
  const std::vector<double> ys{1, 2, 3};
  struct Case {
    std::vector<double> xs;
    std::vector<double> ys;
    double x;
  };
  const Case cases[] = {
      {xs, ys, -1e-12},
      {xs, ys, 2.000001},
      {xs, ys, nan},
      {xs, ys, inf},
      {{0}, {1}, 0},
      {xs, {1, 2}, 1},
      {{}, {}, 0},
      {{0, 1, 2}, {1, nan, 3}, 0.5},  // bracket value not finite
      {{0, 1, 1}, {1, 2, 3}, 1},      // zero-width bracket at the repeated last wavelength
      {{0, 1, 2}, {1, 2, inf}, 1.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linear(c.xs, c.ys, c.x), std::nullopt) << c.x;
  }
}

}  // namespace
}  // namespace spectrum_core
