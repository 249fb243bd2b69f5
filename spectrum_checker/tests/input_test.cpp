/*
 * Turns JSON text into a spectrum in two stages and pins down what each stage accepts, refuses and
 * reports. parse_spectrum_json reads the text into a SpectrumJson, where a null sample is still an
 * empty optional; SpectrumJson::load then validates that input and resamples it onto the 1 nm grid
 * from 380 to 780 nm. The load tests build SpectrumJson directly, so they do not depend on the
 * parser. Failures come back as strings that are compared whole, so a change of wording, number
 * format or column breaks a test.
 */
#include "spectrum_checker/input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace spectrum_checker {
namespace {

TEST(SpectrumJsonRead, AcceptsEachNameOfTheIntensitiesAndIgnoresOtherKeys) {
  // A null sample has to survive parsing as an empty optional, because load counts nulls
  // separately from zeros. A null in place of the whole wavelengths array reads the same as
  // leaving the key out.
  for (const char* text : {R"({"spectrum": [1, null, 2.5]})", R"({"intensities": [1, null, 2.5]})",
                           R"({"intensity": [1, null, 2.5], "comment": {"x": [1]}})",
                           R"({"spectrum": [1, null, 2.5], "wavelengths": null})"}) {
    SCOPED_TRACE(text);
    auto json = parse_spectrum_json(text);
    ASSERT_TRUE(json.has_value()) << json.error();
    ASSERT_EQ(json->spectrum.size(), 3u);
    EXPECT_EQ(json->spectrum[0], 1.0);
    EXPECT_FALSE(json->spectrum[1].has_value());
    EXPECT_EQ(json->spectrum[2], 2.5);
    EXPECT_FALSE(json->wavelengths.has_value());
  }
}

TEST(SpectrumJsonRead, WholeNumberWavelengthsAreAccepted) {
  auto json = parse_spectrum_json(R"({"wavelengths": [380, 780.0], "spectrum": [0, 1]})");
  ASSERT_TRUE(json.has_value()) << json.error();
  EXPECT_EQ(json->wavelengths, (std::vector<double>{380, 780}));
}

TEST(SpectrumJsonRead, ReportsEachDefectWithTheReadersDescription) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The column tells where the reader notices the defect. A repeated `spectrum` is caught at the
  // closing quote of the second key, column 31, but a second alias only at the end of its array,
  // column 40, and still under the name `spectrum`. A null is refused inside wavelengths although
  // the intensities may hold one.
  const Case cases[] = {
      {R"({"wavelengths": [380, 780]})", "missing field `spectrum` at line 1 column 27"},
      {R"({"spectrum": [1, 2], "spectrum": [1, 2]})",
       "duplicate field `spectrum` at line 1 column 31"},
      {R"({"spectrum": [1, 2], "intensity": [1, 2]})",
       "duplicate field `spectrum` at line 1 column 40"},
      {R"({"spectrum": "1, 2"})",
       "invalid type: string \"1, 2\", expected a sequence at line 1 column 19"},
      {R"({"spectrum": [1, true]})",
       "invalid type: boolean `true`, expected f64 at line 1 column 21"},
      {R"({"spectrum": [1, 2], "wavelengths": [380, null]})",
       "invalid type: null, expected f64 at line 1 column 46"},
      {R"([[1, 2]])", "invalid type: sequence, expected struct SpectrumJson at line 1 column 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto json = parse_spectrum_json(c.text);
    ASSERT_FALSE(json.has_value());
    EXPECT_EQ(json.error(), c.message);
  }
}

TEST(SpectrumJsonLoad, RefusesEachDefectWithItsMessage) {
  const std::vector<double> grid401 = WhiteSpectrum::standard_wavelengths();
  std::vector<double> repeated = grid401;
  repeated[1] = 380;  // 380, 380, 382, ...
  std::vector<double> from381;
  for (int nm = 381; nm <= 780; ++nm) from381.push_back(nm);
  std::vector<double> just_short = grid401;
  // 2e-9 nm short of 780, just past the tolerance; an end only 5e-10 nm off is accepted further
  // down.
  just_short.back() = 779.999999998;

  struct Case {
    const char* name;
    std::size_t intensities;
    std::optional<std::vector<double>> wavelengths;
    const char* message;
  };
  // Cases with nullopt give no wavelengths, so the count alone must define the grid: n values span
  // 400 nm in n - 1 steps, which one value cannot do.
  const Case cases[] = {
      {"none", 0, std::nullopt, "强度数组（spectrum）为空。"},
      {"one", 1, std::nullopt, "强度数组至少需要 2 个点才能定义波长网格。"},
      {"length", 400, grid401, "wavelengths 长度（401）与 spectrum 长度（400）不一致。"},
      {"repeated", 401, repeated, "wavelengths 必须严格递增。"},
      {"descending", 2, std::vector<double>{780, 380}, "wavelengths 必须严格递增。"},
      {"from 381", 400, from381,
       "波长范围 381–780 nm 未覆盖标准判定范围 380–780 nm，无法观测全部判定波段。"},
      {"first above tolerance", 2, std::vector<double>{380.000000002, 780},
       "波长范围 380.000000002–780 nm 未覆盖标准判定范围 380–780 nm，无法观测全部判定波段。"},
      {"last below tolerance", 401, just_short,
       "波长范围 380–779.999999998 nm 未覆盖标准判定范围 380–780 nm，无法观测全部判定波段。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Intensities are all 1.0, so only their count or the wavelengths can cause the refusal.
    SpectrumJson input{std::vector<std::optional<double>>(c.intensities, 1.0), c.wavelengths};
    auto loaded = SpectrumJson::load(input);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.message);
  }
}

TEST(SpectrumJsonLoad, FourHundredOneValuesLandOnTheGridThroughTheInterpolationFormula) {
  SpectrumJson input;
  for (int i = 0; i < 401; ++i) input.spectrum.emplace_back(std::sin(0.05 * i) + 1.5);
  // v[k-1] + (v[k] - v[k-1]) cannot give back 1e-17 after 1.0: the formula's last bits show.
  input.spectrum[10] = 1.0;
  // The formula gives 1.0 + (1e-17 - 1.0) = 1.0 + (-1.0) = 0.0, since 1e-17 is lost in the
  // subtraction. Copying the input straight through would leave 1e-17 and fail the check on index
  // 11.
  input.spectrum[11] = 1e-17;
  auto loaded = SpectrumJson::load(input);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->wavelengths, WhiteSpectrum::standard_wavelengths());
  ASSERT_EQ(loaded->values.size(), 401u);
  for (std::size_t i = 0; i < 401; ++i) {
    // Skipped because 0.0 and 1e-17 are far more than the few units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    if (i == 11) continue;
    EXPECT_DOUBLE_EQ(loaded->values[i], *input.spectrum[i]) << "at " << 380 + i << " nm";
  }
  EXPECT_EQ(loaded->values[0], *input.spectrum[0]);
  EXPECT_EQ(loaded->values[11], 0.0);
  EXPECT_EQ(loaded->null_count, 0u);
  EXPECT_EQ(loaded->negative_count, 0u);
}

TEST(SpectrumJsonLoad, EightyOneValuesAreAFiveNanometreGridInterpolatedLinearly) {
  SpectrumJson input;
  // Without wavelengths, 81 values give a step of 400 / 80 = 5 nm; 381 nm is then 0 + (10 - 0) *
  // 1/5 = 2.
  for (int i = 0; i < 81; ++i) input.spectrum.emplace_back(i % 2 == 0 ? 0.0 : 10.0);
  auto loaded = SpectrumJson::load(input);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const std::vector<double>& v = loaded->values;
  ASSERT_EQ(v.size(), 401u);
  // 380 -> 0, 385 -> 10, 390 -> 0: a zigzag sampled every nanometre.
  const double expected[] = {0, 2, 4, 6, 8, 10, 8, 6, 4, 2, 0};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(v[i], expected[i]) << "at " << 380 + i << " nm";
  }
  EXPECT_EQ(v[395 - 380], 10.0);
  EXPECT_EQ(v[400], 0.0);  // 780 nm: the 81st value, an even index
}

TEST(SpectrumJsonLoad, WiderGridIsAcceptedAndOnlyTheStandardRangeRemains) {
  // 300 to 800 nm every 10 nm carrying 2 * lambda: linear, so every resampled value is exact.
  SpectrumJson input;
  // The optional must hold a vector before the loop appends through it.
  input.wavelengths.emplace();
  for (int nm = 300; nm <= 800; nm += 10) {
    input.wavelengths->push_back(nm);
    input.spectrum.emplace_back(2.0 * nm);
  }
  auto loaded = SpectrumJson::load(input);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  ASSERT_EQ(loaded->values.size(), 401u);
  for (std::size_t i = 0; i < 401; ++i) {
    EXPECT_DOUBLE_EQ(loaded->values[i], 2.0 * (380 + static_cast<double>(i)));
  }
}

TEST(SpectrumJsonLoad, EndsWithinTheToleranceTakeTheEndValues) {
  // Neither grid wavelength lies strictly below 380 or at/above 780: k = 0 and k = n.
  SpectrumJson input{{2.0, 4.0}, std::vector<double>{380.0000000005, 779.9999999995}};
  auto loaded = SpectrumJson::load(input);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->values.front(), 2.0);
  EXPECT_EQ(loaded->values.back(), 4.0);
  EXPECT_NEAR(loaded->values[200], 3.0, 1e-12);
}

TEST(SpectrumJsonLoad, NullsAndNegativesAreZeroedAndCounted) {
  SpectrumJson input;
  input.spectrum = {1.0, std::nullopt, -2.0, 3.0};
  // Negatives are counted on the input samples, not on the resampled grid: a line from -2 at 382
  // nm to 3 at 780 nm would be below zero at 160 grid points, yet the expected count is 1.
  input.wavelengths = std::vector<double>{380, 381, 382, 780};
  auto loaded = SpectrumJson::load(input);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->null_count, 1u);
  EXPECT_EQ(loaded->negative_count, 1u);
  EXPECT_EQ(loaded->values[0], 1.0);
  EXPECT_EQ(loaded->values[1], 0.0);
  EXPECT_EQ(loaded->values[2], 0.0);
  EXPECT_DOUBLE_EQ(loaded->values[400], 3.0);
  for (double v : loaded->values) EXPECT_GE(v, 0.0);
}

}  // namespace
}  // namespace spectrum_checker
