#include "spectrum_display/photometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "test_support.hpp"

namespace spectrum_display {
namespace {

// CIE photopic V(λ) at a grid wavelength, from the CIE's own 1 nm table (CIE 018:2019 Table 1).
double cie_v(int nm) {
  static const std::vector<double> v = test_data::grid_column(test_data::cie_photopic_v_1nm);
  return v.at(spectrum_grid::index_of(nm));
}

// The product's V is that table to seven decimals.
constexpr double v_rounding = 0.5e-7;

TEST(Ler, OfAMonochromaticLineIsKmTimesV) {
  // 555 nm: the maximum of photopic vision, 683 lm/W (683.002 lm/W with V(555) = 1).
  const auto at555 = ler_lm_per_w(testing::line_at(555));
  ASSERT_TRUE(at555.has_value());
  EXPECT_NEAR(*at555, 683.0, 0.01);
  for (const int nm : {450, 500, 555, 600, 650, 700}) {
    SCOPED_TRACE(nm);
    const auto ler = ler_lm_per_w(testing::line_at(nm));
    ASSERT_TRUE(ler.has_value());
    EXPECT_NEAR(*ler, 683.002 * cie_v(nm), 683.002 * v_rounding);
  }
}

TEST(Ler, DividesTheLuminousPartByTheWholeRadiantPower) {
  // Two lines of equal power at 555 and 700 nm: half the power at V = 1, half at V(700).
  auto two = testing::line_at(555);
  two[spectrum_grid::index_of(700)] = 1;
  const auto ler = ler_lm_per_w(two);
  ASSERT_TRUE(ler.has_value());
  EXPECT_NEAR(*ler, 683.002 * (1 + cie_v(700)) / 2, 683.002 * v_rounding);
  // Scale does not matter.
  for (double& value : two) value *= 123.0;
  EXPECT_NEAR(*ler_lm_per_w(two), *ler, 1e-12 * *ler);
}

TEST(Kb, WeighsTheHazardFunctionAgainstLuminousFlux) {
  // B(λ) of IEC 62471:2006 table 4: B(440) = 1.0, B(450) = 0.94, and 10^((450 − λ) / 50) from
  // 500 to 600 nm, so B(555) = 10^−2.1; V(λ) from the CIE table.
  const double b555 = std::pow(10.0, -2.1);
  struct Case {
    const char* name;
    std::vector<double> spectrum;
    double kb;
  };
  auto pair = testing::line_at(450);
  pair[spectrum_grid::index_of(555)] = 1;
  const Case cases[] = {
      {"440 nm", testing::line_at(440), 1.0 / (683 * cie_v(440))},
      {"555 nm", testing::line_at(555), b555 / 683},
      {"450 + 555 nm", pair, (0.94 + b555) / (683 * (cie_v(450) + 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto kb = kb_w_per_lm(c.spectrum);
    ASSERT_TRUE(kb.has_value());
    EXPECT_NEAR(*kb, c.kb, 1e-5 * c.kb);
  }
}

TEST(LerAndKb, RefuseSpectraTheyCannotWeigh) {
  using Function = std::expected<double, DisplayError> (*)(std::span<const double>);
  for (const Function f : {&ler_lm_per_w, &kb_w_per_lm}) {
    const std::vector<double> short_spectrum(spectrum_grid::count - 1, 1.0);
    const auto wrong = f(short_spectrum);
    ASSERT_FALSE(wrong.has_value());
    ASSERT_TRUE(std::holds_alternative<WrongLength>(wrong.error()));
    EXPECT_EQ(std::get<WrongLength>(wrong.error()).actual, spectrum_grid::count - 1);

    auto with_nan = testing::line_at(555);
    with_nan[3] = std::numeric_limits<double>::quiet_NaN();
    const auto non_finite = f(with_nan);
    ASSERT_FALSE(non_finite.has_value());
    EXPECT_TRUE(std::holds_alternative<NonFiniteValues>(non_finite.error()));

    const auto dark = f(std::vector<double>(spectrum_grid::count, 0.0));
    ASSERT_FALSE(dark.has_value());
    EXPECT_TRUE(std::holds_alternative<NoLight>(dark.error()));
  }
  // Negative samples are noise without light: they neither cancel the line nor weigh.
  auto noisy = testing::line_at(555);
  noisy[spectrum_grid::index_of(600)] = -1;
  noisy[spectrum_grid::index_of(450)] = -0.5;
  EXPECT_EQ(ler_lm_per_w(noisy).value(), ler_lm_per_w(testing::line_at(555)).value());
  EXPECT_EQ(kb_w_per_lm(noisy).value(), kb_w_per_lm(testing::line_at(555)).value());
  std::vector<double> only_negative(spectrum_grid::count, 0.0);
  only_negative[spectrum_grid::index_of(555)] = -1;
  EXPECT_TRUE(std::holds_alternative<NoLight>(ler_lm_per_w(only_negative).error()));
}

}  // namespace
}  // namespace spectrum_display
