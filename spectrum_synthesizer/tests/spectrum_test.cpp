#include "spectrum_synthesizer/spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "spectrum_grid/grid.hpp"

namespace spectrum_synthesizer {
namespace {

std::vector<double> ramp() {
  std::vector<double> values(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) values[i] = 0.5 + static_cast<double>(i);
  return values;
}

TEST(FromValues, KeepsAValidListAndHasNoNotes) {
  const auto spectrum = Spectrum::from_values(ramp());
  ASSERT_TRUE(spectrum.has_value());
  EXPECT_EQ(spectrum->values(), ramp());
  EXPECT_TRUE(spectrum->notes().empty());
}

TEST(FromValues, RejectsOneDefectAtATime) {
  const struct {
    const char* defect;
    std::function<void(std::vector<double>&)> mutate;
    const char* text;
  } cases[] = {
      {"one short", [](auto& v) { v.pop_back(); }, "光谱数据长度应为 401 点，实际为 400 点"},
      {"one long", [](auto& v) { v.push_back(1); }, "光谱数据长度应为 401 点，实际为 402 点"},
      {"empty", [](auto& v) { v.clear(); }, "光谱数据长度应为 401 点，实际为 0 点"},
      {"NaN in the middle", [](auto& v) { v[200] = std::numeric_limits<double>::quiet_NaN(); },
       "数据包含非有限数值（NaN / Inf）"},
      {"infinity at the end", [](auto& v) { v[400] = std::numeric_limits<double>::infinity(); },
       "数据包含非有限数值（NaN / Inf）"},
  };
  for (const auto& c : cases) {
    auto values = ramp();
    c.mutate(values);
    const auto spectrum = Spectrum::from_values(std::move(values));
    ASSERT_FALSE(spectrum.has_value()) << c.defect;
    EXPECT_EQ(to_string(spectrum.error()), c.text) << c.defect;
  }
  const auto short_one = Spectrum::from_values(std::vector<double>(400, 1.0));
  ASSERT_FALSE(short_one.has_value());
  const auto* mismatch = std::get_if<LengthMismatch>(&short_one.error());
  ASSERT_NE(mismatch, nullptr);
  EXPECT_EQ(mismatch->expected, 401u);
  EXPECT_EQ(mismatch->actual, 400u);
}

TEST(ParseIntensityColumn, ReadsLinesAndCellsSkippingBlanks) {
  const struct {
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"1\n2\n", {1, 2}},
      {"1\r\n\r\n2.5\r\n", {1, 2.5}},
      {"0.1, ,0.2;0.3\t4e-1\n  +5 \n", {0.1, 0.2, 0.3, 0.4, 5}},
      {"-1\n-0.5", {-1, -0.5}},
  };
  for (const auto& c : cases) {
    const auto values = parse_intensity_column(c.text);
    ASSERT_TRUE(values.has_value()) << c.text;
    EXPECT_EQ(*values, c.values) << c.text;
  }
}

TEST(ParseIntensityColumn, NamesTheFault) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "强度列为空：没有任何数据点"},
      {" \n\t\r\n", "强度列为空：没有任何数据点"},
      {",,\n;\n", "强度列中没有任何有效数值（全部单元格为空值）"},
      {"\n7\n", "有效数值点数不足：得到 1 个，线性插值至少需要 2 个"},
      {"1\n, 2\nabc\n3", "第 3 个数据点无法解析为有限数值：'abc'"},
      {"1\nNaN", "第 2 个数据点无法解析为有限数值：'NaN'"},
      {"1e400,1", "第 1 个数据点无法解析为有限数值：'1e400'"},
      {"1\n2x", "第 2 个数据点无法解析为有限数值：'2x'"},
      {"1\n+-2", "第 2 个数据点无法解析为有限数值：'+-2'"},
  };
  for (const auto& c : cases) {
    const auto values = parse_intensity_column(c.text);
    ASSERT_FALSE(values.has_value()) << c.text;
    EXPECT_EQ(to_string(values.error()), c.message) << c.text;
  }
}

TEST(AlignToGrid, KeepsAFullGridAndInterpolatesAShortColumn) {
  EXPECT_EQ(align_to_grid(ramp()), ramp());

  // Five points at 380, 480, 580, 680 and 780 nm.
  const auto grid = align_to_grid(std::vector<double>{0, 1, 0, 2, 0});
  ASSERT_EQ(grid.size(), spectrum_grid::count);
  EXPECT_EQ(grid[0], 0);
  EXPECT_EQ(grid[100], 1);   // 480 nm
  EXPECT_EQ(grid[50], 0.5);  // 430 nm, halfway up
  EXPECT_EQ(grid[300], 2);   // 680 nm
  EXPECT_EQ(grid[350], 1);   // 730 nm, halfway down
  EXPECT_EQ(grid[400], 0);

  const auto line = align_to_grid(std::vector<double>{380, 780});
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    EXPECT_NEAR(line[i], spectrum_grid::first_nm + static_cast<double>(i), 1e-12) << i;
  }
}

TEST(FromIntensityText, ResamplesAndSaysSo) {
  const auto resampled = Spectrum::from_intensity_text("0\n1\n0\n2\n0\n");
  ASSERT_TRUE(resampled.has_value());
  EXPECT_EQ(resampled->values()[100], 1);
  ASSERT_EQ(resampled->notes().size(), 1u);
  EXPECT_NE(resampled->notes()[0].find("5 个强度值"), std::string::npos);

  std::string full;
  for (const double v : ramp()) full += std::to_string(v) + "\n";
  const auto exact = Spectrum::from_intensity_text(full);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->values(), ramp());
  EXPECT_TRUE(exact->notes().empty());

  const auto failed = Spectrum::from_intensity_text("1");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(std::holds_alternative<TooFewPoints>(failed.error()));
}

}  // namespace
}  // namespace spectrum_synthesizer
