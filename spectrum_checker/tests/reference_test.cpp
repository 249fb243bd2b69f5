// The judgement against numbers nobody here wrote: the blue-light hazard efficacy K_B of the CIE
// standard illuminants, computed from the CIE V(lambda) and D65 tables and the hazard function of
// this checker (0.01 below 400 nm, 380 to 780 nm at 1 nm) outside this code base:
//   illuminant A 3.0606e-4 W/lm, illuminant D65 9.8040e-4 W/lm.
// With the RG0 limit of the standard viewing assumptions (3.927e-4 W/lm) A passes and D65 fails.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spectrum_checker/checks.hpp"
#include "spectrum_checker/checks_json.hpp"
#include "spectrum_colorimeter/illuminants.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/json_write.hpp"
#include "test_support.hpp"

namespace spectrum_checker {
namespace {

// CIE standard illuminant A by its defining formula (ISO/CIE 11664-2): Planckian radiator at
// 2848 K with c2 = 1.435e7 nm K, normalised to 100 at 560 nm.
double illuminant_a(double nm) {
  const double c2_nm_k = 1.435e7;
  const double t_k = 2848;
  return 100 * std::pow(560 / nm, 5) * (std::exp(c2_nm_k / (t_k * 560)) - 1) /
         (std::exp(c2_nm_k / (t_k * nm)) - 1);
}

std::string document(const std::vector<double>& spectrum) {
  nlohmann::json doc;
  doc["spectrum"] = spectrum;
  nlohmann::json wavelengths = nlohmann::json::array();
  for (int nm = spectrum_grid::first_nm; nm <= spectrum_grid::last_nm; ++nm)
    wavelengths.push_back(nm);
  doc["wavelengths"] = wavelengths;
  return spectrum_text::write_json(doc, spectrum_text::JsonStyle::Compact);
}

TEST(HazardEfficacy, IlluminantAPassesTheRg0Limit) {
  std::vector<double> a;
  for (int nm = spectrum_grid::first_nm; nm <= spectrum_grid::last_nm; ++nm)
    a.push_back(illuminant_a(nm));
  auto report = judge_text(document(a), JudgeConfig{});
  ASSERT_TRUE(report.has_value()) << to_string(report.error());
  EXPECT_NEAR(report->metrics.kb_blue_hazard, 3.0606e-4, 0.5e-8);
  EXPECT_TRUE(
      report->checks[0].details[1].starts_with("RG0 蓝光危害（简化）：K_B = 3.061e-4 W/lm"));
  EXPECT_TRUE(report->checks[0].details[1].ends_with("→ ✓"));
}

TEST(HazardEfficacy, IlluminantD65FailsTheRg0Limit) {
  const auto table = spectrum_colorimeter::cie_d65();
  const std::vector<double> d65(table.begin(), table.end());
  ASSERT_EQ(d65.size(), spectrum_grid::count);
  auto report = judge_text(document(d65), JudgeConfig{});
  ASSERT_TRUE(report.has_value()) << to_string(report.error());
  EXPECT_NEAR(report->metrics.kb_blue_hazard, 9.8040e-4, 0.5e-8);
  EXPECT_EQ(
      report->checks[0].details[1],
      "RG0 蓝光危害（简化）：K_B = 9.804e-4 W/lm（上限 3.927e-4，由 500 lx @ 200 mm、光源半径 5 mm "
      "假设推得）→ ✗");
  EXPECT_EQ(report->checks[0].summary, "无 UV（端点法）✗；RG0 蓝光危害（简化）✗");
}

}  // namespace
}  // namespace spectrum_checker
