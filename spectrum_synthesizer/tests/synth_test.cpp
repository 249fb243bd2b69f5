#include "spectrum_synthesizer/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "spectrum_grid/grid.hpp"

namespace spectrum_synthesizer {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

Spectrum make(std::vector<double> values) {
  auto spectrum = Spectrum::from_values(std::move(values));
  EXPECT_TRUE(spectrum.has_value());
  return std::move(*spectrum);
}

// A smooth bump centred at `peak_index`, so that mixes differ sample by sample.
Spectrum bump(double peak_index, double height) {
  std::vector<double> values(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double d = (static_cast<double>(i) - peak_index) / 20;
    values[i] = height * std::exp(-d * d);
  }
  return make(std::move(values));
}

TEST(MaxNormalize, DividesByTheLargestValue) {
  const struct {
    std::vector<double> input;
    std::vector<double> values;
    double maximum;
  } cases[] = {
      {{0.5, 2, -1}, {0.25, 1, -0.5}, 2},
      {{0, -1}, {0, 0}, 0},
      {{-0.0, -3}, {0, 0}, 0},
      {{3}, {1}, 3},
      {{1, 4, 4, 2}, {0.25, 1, 1, 0.5}, 4},
  };
  for (const auto& c : cases) {
    const auto result = max_normalize(c.input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->values, c.values);
    EXPECT_EQ(result->maximum, c.maximum);
  }
}

TEST(MaxNormalize, RejectsWhatHasNoUsableMaximum) {
  const struct {
    std::vector<double> input;
    const char* text;
  } cases[] = {
      {{-1, -2}, "数值最大值为负：-1，无法做最大值归一化"},
      {{}, "序列为空，无法计算最大值"},
      {{1, nan}, "数据包含非有限数值（NaN / Inf）"},
      {{-1, -2, inf}, "数据包含非有限数值（NaN / Inf）"},  // non-finite wins over the sign
      {{-inf, 5}, "数据包含非有限数值（NaN / Inf）"},
  };
  for (const auto& c : cases) {
    const auto result = max_normalize(c.input);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(to_string(result.error()), c.text);
  }
  const auto negative = max_normalize(std::vector<double>{-1, -2});
  ASSERT_FALSE(negative.has_value());
  ASSERT_TRUE(std::holds_alternative<NegativeMaximum>(negative.error()));
  EXPECT_EQ(std::get<NegativeMaximum>(negative.error()).maximum, -1);
}

TEST(Coefficients, ChecksInOrderAToF) {
  const struct {
    Coefficients weights;
    const char* text;  // nullptr: accepted
  } cases[] = {
      {{1, 0, 0, 0, 0, 0}, nullptr},
      {{1, -0.0, 0, 0, 0, 0}, nullptr},
      {{1, -1, 0, 0, 0, 0}, "系数 b 为负值：-1（系数不允许为负）"},
      {{1, nan, 0, 0, 0, 0}, "系数 b 不是有限数值：NaN"},
      {{inf, 1, 0, 0, 0, 0}, "系数 a 不是有限数值：inf"},
      {{nan, -1, 0, 0, 0, 0}, "系数 a 不是有限数值：NaN"},
      {{-2, nan, 0, 0, 0, 0}, "系数 a 为负值：-2（系数不允许为负）"},
      {{1, 1, 1, 1, 1, -0.5}, "系数 f 为负值：-0.5（系数不允许为负）"},
      {{0, 0, 0, 0, -inf, 0}, "系数 e 不是有限数值：-inf"},
  };
  for (const auto& c : cases) {
    const auto& w = c.weights;
    const auto created = Coefficients::create(w.a, w.b, w.c, w.d, w.e, w.f);
    const auto validated = w.validate();
    if (c.text == nullptr) {
      ASSERT_TRUE(created.has_value());
      EXPECT_EQ(created->b, w.b);
      EXPECT_TRUE(validated.has_value());
    } else {
      ASSERT_FALSE(created.has_value()) << c.text;
      EXPECT_EQ(to_string(created.error()), c.text);
      ASSERT_FALSE(validated.has_value()) << c.text;
      EXPECT_EQ(to_string(validated.error()), c.text);
    }
  }
  const auto negative = Coefficients::create(1, -1, 0, 0, 0, 0);
  ASSERT_FALSE(negative.has_value());
  const auto* fault = std::get_if<NegativeCoefficient>(&negative.error());
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fault->name, 'b');
  EXPECT_EQ(fault->value, -1);
}

TEST(Combine, RejectsCountsAndWeightsThatDoNotFit) {
  const std::vector<Spectrum> seven(7, bump(100, 1));
  const std::span<const Spectrum> all(seven);
  const struct {
    std::size_t count;
    Coefficients weights;
    const char* text;
  } cases[] = {
      {1, {1, 0, 0, 0, 0, 0}, "光谱数量应为 2..=6，实际为 1"},
      {0, {0, 0, 0, 0, 0, 0}, "光谱数量应为 2..=6，实际为 0"},
      {7, {1, 1, 1, 1, 1, 1}, "光谱数量应为 2..=6，实际为 7"},
      {1, {nan, 0, 0, 0, 0, 0}, "光谱数量应为 2..=6，实际为 1"},  // the count is checked first
      {2, {1, 1, 0.5, 0, 0, 0}, "只提供了 2 条光谱，但系数 c 非 0（系数 c 固定对应第 3 条光谱）"},
      {2,
       {1, 1, 0, 0, 0, 1e-300},
       "只提供了 2 条光谱，但系数 f 非 0（系数 f 固定对应第 6 条光谱）"},
      {4, {1, 1, 1, 1, 2, 3}, "只提供了 4 条光谱，但系数 e 非 0（系数 e 固定对应第 5 条光谱）"},
      // All six weights are checked before the positions.
      {2, {1, 1, 0.5, 0, 0, -1}, "系数 f 为负值：-1（系数不允许为负）"},
  };
  for (const auto& c : cases) {
    const auto sum = combine(all.first(c.count), c.weights);
    ASSERT_FALSE(sum.has_value()) << c.text;
    EXPECT_EQ(to_string(sum.error()), c.text);
  }
  EXPECT_TRUE(combine(all.first(2), {1, 1, -0.0, 0, 0, 0}).has_value());
  EXPECT_TRUE(combine(all.first(6), {1, 1, 1, 1, 1, 1}).has_value());
}

TEST(Combine, AddsWeightedSpectraInListOrder) {
  const std::vector<Spectrum> three{bump(80, 1), bump(150, 0.7), bump(250, 0.9)};
  const auto mixed = combine(three, {0.5, 2, 0.25, 0, 0, 0});
  ASSERT_TRUE(mixed.has_value());
  ASSERT_EQ(mixed->size(), spectrum_grid::count);
  for (std::size_t j = 0; j < spectrum_grid::count; ++j) {
    const double expected =
        ((0 + three[0].values()[j] * 0.5) + three[1].values()[j] * 2) + three[2].values()[j] * 0.25;
    ASSERT_EQ((*mixed)[j], expected) << j;
  }

  // 1e16 + 1 rounds back to 1e16 at every step in list order; any other order of addition
  // would give 1e16 + 2.
  const std::vector<Spectrum> ordered{make(std::vector<double>(spectrum_grid::count, 1e16)),
                                      make(std::vector<double>(spectrum_grid::count, 1)),
                                      make(std::vector<double>(spectrum_grid::count, 1))};
  const auto big_first = combine(ordered, {1, 1, 1, 0, 0, 0});
  ASSERT_TRUE(big_first.has_value());
  EXPECT_EQ((*big_first)[0], 1e16);
}

TEST(Combine, SkipsAZeroWeight) {
  const std::vector<Spectrum> three{bump(80, 1), bump(150, 0.7), bump(250, 0.9)};
  const auto with_third = combine(three, {0.5, 0.5, 0, 0, 0, 0});
  const auto first_two = combine(std::span(three).first(2), {0.5, 0.5, 0, 0, 0, 0});
  ASSERT_TRUE(with_third.has_value());
  ASSERT_TRUE(first_two.has_value());
  EXPECT_EQ(*with_third, *first_two);
}

TEST(Synthesize, ScaleOfTheWeightsOnlyScalesTheSum) {
  const std::vector<Spectrum> three{bump(80, 1), bump(150, 0.7), bump(250, 0.9)};
  const auto heavy = synthesize(three, {2, 2, 4, 0, 0, 0});
  const auto light = synthesize(three, {0.25, 0.25, 0.5, 0, 0, 0});
  ASSERT_TRUE(heavy.has_value());
  ASSERT_TRUE(light.has_value());
  EXPECT_DOUBLE_EQ(heavy->maximum, 8 * light->maximum);
  for (std::size_t j = 0; j < spectrum_grid::count; ++j) {
    EXPECT_DOUBLE_EQ(heavy->sum[j], 8 * light->sum[j]) << j;
    EXPECT_DOUBLE_EQ(heavy->normalized[j], light->normalized[j]) << j;
  }
  const auto peak = std::ranges::max_element(heavy->normalized);
  EXPECT_EQ(*peak, 1.0);
  EXPECT_EQ(heavy->sum[static_cast<std::size_t>(peak - heavy->normalized.begin())], heavy->maximum);
}

TEST(Synthesize, PassesOnTheFailureOfEitherStep) {
  const std::vector<Spectrum> negative{make(std::vector<double>(spectrum_grid::count, -1)),
                                       make(std::vector<double>(spectrum_grid::count, -2))};
  const auto below_zero = synthesize(negative, {1, 1, 0, 0, 0, 0});
  ASSERT_FALSE(below_zero.has_value());
  EXPECT_EQ(to_string(below_zero.error()), "数值最大值为负：-3，无法做最大值归一化");

  const auto extra = synthesize(negative, {1, 1, 1, 0, 0, 0});
  ASSERT_FALSE(extra.has_value());
  EXPECT_TRUE(std::holds_alternative<ExtraCoefficient>(extra.error()));

  // All weights zero: a zero white, not an error.
  const auto dark = synthesize(negative, {0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(dark.has_value());
  EXPECT_EQ(dark->maximum, 0);
  EXPECT_EQ(dark->normalized, std::vector<double>(spectrum_grid::count, 0));
}

// The list form must give synthesize's normalised mix and synthesize's errors, first fault first.
TEST(SynthesizeNormalized, AnswersAsSynthesizeOfTheSpectra) {
  const std::vector<double> a = bump(80, 1).values();
  const std::vector<double> b = bump(150, 0.5).values();
  const std::vector<double> c = bump(300, 2).values();
  std::vector<double> with_nan = b;
  with_nan[7] = nan;
  const std::vector<double> short_list(spectrum_grid::count - 1, 1.0);
  const std::vector<double> negative(spectrum_grid::count, -1.0);
  struct Case {
    std::vector<std::vector<double>> lists;
    Coefficients weights;
  };
  const Case cases[] = {
      {{a, b, c}, {0.2, 0.3, 0.5, 0, 0, 0}},
      {{a, b, c}, {0, 1, 0, 0, 0, 0}},
      {{a, c}, {1e-300, 1, 0, 0, 0, 0}},
      {{a, b, c}, {0, 0, 0, 0, 0, 0}},                  // dark: all zeros
      {{a, with_nan, short_list}, {1, 1, 1, 0, 0, 0}},  // the NaN comes first
      {{short_list, with_nan}, {1, 1, 0, 0, 0, 0}},
      {{a, b, c}, {0.2, -0.3, 0.5, 0, 0, 0}},
      {{a, b, c}, {0.2, inf, 0.5, 0, 0, 0}},
      {{a, b}, {1, 1, 1, 0, 0, 0}},  // a weight beyond the lists
      {{a}, {1, 0, 0, 0, 0, 0}},
      {{negative, negative}, {1, 2, 0, 0, 0, 0}},
  };
  for (const auto& test : cases) {
    std::vector<std::span<const double>> lists(test.lists.begin(), test.lists.end());
    const auto got = synthesize_normalized(lists, test.weights);

    std::vector<Spectrum> spectra;
    std::optional<SynthesisError> fault;
    for (const auto& list : test.lists) {
      auto spectrum = Spectrum::from_values(list);
      if (!spectrum) {
        fault = spectrum.error();
        break;
      }
      spectra.push_back(std::move(*spectrum));
    }
    if (fault) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(to_string(got.error()), to_string(*fault));
      continue;
    }
    const auto expected = synthesize(spectra, test.weights);
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!expected) {
      EXPECT_EQ(to_string(got.error()), to_string(expected.error()));
      continue;
    }
    ASSERT_EQ(got->size(), expected->normalized.size());
    EXPECT_EQ(std::memcmp(got->data(), expected->normalized.data(), got->size() * sizeof(double)),
              0);
  }
}

}  // namespace
}  // namespace spectrum_synthesizer
