#include "spectrum_display/blue_light.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace spectrum_display {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double just_above(double value) { return std::nextafter(value, inf); }

TEST(BlueLight, RiskGroupsFollowTheIec62471LimitsWithEachLimitInTheLowerGroup) {
  // IEC 62471:2006: exempt L_B ≤ 100, RG1 ≤ 10 000, RG2 ≤ 4 000 000 W·m⁻²·sr⁻¹, above RG3; the
  // allowed exposure is 10⁶ / L_B s, i.e. 100 s at the RG1 limit and 0.25 s at the RG2 limit.
  struct Case {
    double radiance;
    const char* group;
    double max_viewing_s;  // NaN: absent
  };
  const Case cases[] = {
      {0, "exempt", nan},
      {100, "exempt", nan},
      {just_above(100), "RG1", 1e6 / just_above(100)},
      {10000, "RG1", 100},
      {just_above(10000), "RG2", 1e6 / just_above(10000)},
      {4e6, "RG2", 0.25},
      {just_above(4e6), "RG3", 1e6 / just_above(4e6)},
      {1e9, "RG3", 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radiance);
    // K_B = 1 W/lm makes L_B equal to the luminance, exactly.
    const auto result = blue_light(1.0, c.radiance);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->radiance_w_m2_sr, c.radiance);
    EXPECT_EQ(risk_group_key(result->risk_group), c.group);
    if (std::isnan(c.max_viewing_s)) {
      EXPECT_FALSE(result->max_viewing_s.has_value());
    } else {
      ASSERT_TRUE(result->max_viewing_s.has_value());
      EXPECT_DOUBLE_EQ(*result->max_viewing_s, c.max_viewing_s);
    }
  }
}

TEST(BlueLight, IsKbTimesLuminance) {
  // A white LED of K_B = 1.2e-3 W/lm at 300 cd/m² gives 0.36 W·m⁻²·sr⁻¹: exempt.
  const auto result = blue_light(1.2e-3, 300);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->luminance_cd_m2, 300);
  EXPECT_NEAR(result->radiance_w_m2_sr, 0.36, 1e-15);
  EXPECT_EQ(result->risk_group, RiskGroup::exempt);
  EXPECT_EQ(default_luminance_cd_m2, 300);
}

TEST(BlueLight, RefusesNegativeOrNonFiniteInputs) {
  struct Case {
    double kb;
    double luminance;
    const char* input;
  };
  const Case cases[] = {{-1e-3, 300, "kb_w_per_lm"},
                        {nan, 300, "kb_w_per_lm"},
                        {1e-3, -1, "luminance_cd_m2"},
                        {1e-3, inf, "luminance_cd_m2"},
                        {1e200, 1e200, "radiance_w_m2_sr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = blue_light(c.kb, c.luminance);
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<InvalidValue>(result.error()));
    EXPECT_EQ(std::get<InvalidValue>(result.error()).input, c.input);
  }
  EXPECT_EQ(to_string(blue_light(1e-3, -1).error()),
            "luminance_cd_m2 必须为有限的非负数，实际 -1。");
}

}  // namespace
}  // namespace spectrum_display
