#include "spectrum_core/interpolate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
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

TEST(SoundTable, HoldsOnlyTablesWhoseEveryBracketLinearAccepts) {
  struct Case {
    std::vector<double> xs, ys;
    bool sound;
  };
  const Case cases[] = {
      {{1, 2, 4}, {0, 5, -1}, true},
      {{1, 2}, {0, 0}, true},
      {{1}, {0}, false},
      {{1, 2, 3}, {0, 0}, false},
      {{1, nan, 3}, {0, 0, 0}, false},
      {{1, 2, 3}, {0, -inf, 0}, false},
      {{1, 2, 2}, {0, 0, 0}, false},
      {{1, 3, 2}, {0, 0, 0}, false},
      {{1, 2, inf}, {0, 0, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sound_table(c.xs, c.ys), c.sound);
}

// The walking search must find the bisection's bracket whatever order the arguments come in.
TEST(AscendingLinear, GivesLinearsValueForEveryArgument) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (int i = 0; i < 41; ++i) {
    xs.push_back(380 + i * 10 + (i % 3) * 0.25);  // uneven steps
    ys.push_back(std::sin(i * 0.7) + (i == 17 ? nan : 0.0));
  }
  std::vector<double> ascending;
  for (double x = 370; x <= 800; x += 0.37) ascending.push_back(x);
  for (const double x : xs) ascending.insert(ascending.end(), {x, x});  // sample points, repeated
  std::sort(ascending.begin(), ascending.end());
  std::vector<double> descending(ascending.rbegin(), ascending.rend());
  std::vector<double> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  shuffled.insert(shuffled.begin() + 5, {nan, inf, -inf, xs.back(), xs.front()});

  // The same table without its NaN is sound, and its walk may skip the bracket checks.
  std::vector<double> sound_ys = ys;
  sound_ys[17] = 0.5;
  ASSERT_FALSE(sound_table(xs, ys));
  ASSERT_TRUE(sound_table(xs, sound_ys));

  for (const auto& arguments : {ascending, descending, shuffled}) {
    AscendingLinear walk(xs, ys);
    AscendingLinear sound_walk = AscendingLinear::of_sound_table(xs, sound_ys);
    for (const double x : arguments) {
      const auto expected = linear(xs, ys, x);
      const auto got = walk(x);
      ASSERT_EQ(got.has_value(), expected.has_value()) << x;
      if (expected) {
        ASSERT_EQ(*got, *expected) << x;
      }
      ASSERT_EQ(sound_walk(x), linear(xs, sound_ys, x)) << x;
    }
  }
  // Lists linear() refuses, the walk refuses too.
  EXPECT_FALSE(AscendingLinear(std::vector<double>{1}, std::vector<double>{1})(1));
  EXPECT_FALSE(AscendingLinear(xs, std::vector<double>{1, 2})(400));
}

}  // namespace
}  // namespace spectrum_core
