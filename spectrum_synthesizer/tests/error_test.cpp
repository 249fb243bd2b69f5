#include "spectrum_synthesizer/error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace spectrum_synthesizer {
namespace {

TEST(SynthesisErrorText, FillsEveryVariantInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    SynthesisError error;
    const char* text;
  } cases[] = {
      {EmptyColumn{}, "强度列为空：没有任何数据点"},
      {NoValidValues{}, "强度列中没有任何有效数值（全部单元格为空值）"},
      {TooFewPoints{1}, "有效数值点数不足：得到 1 个，线性插值至少需要 2 个"},
      {UnparsableValue{3, "abc"}, "第 3 个数据点无法解析为有限数值：'abc'"},
      {NegativeCoefficient{'b', -1}, "系数 b 为负值：-1（系数不允许为负）"},
      {NegativeCoefficient{'e', -0.000001}, "系数 e 为负值：-0.000001（系数不允许为负）"},
      {NonFiniteCoefficient{'b', nan}, "系数 b 不是有限数值：NaN"},
      {NonFiniteCoefficient{'a', -std::numeric_limits<double>::infinity()},
       "系数 a 不是有限数值：-inf"},
      {SpectrumCount{2, 6, 1}, "光谱数量应为 2..=6，实际为 1"},
      {ExtraCoefficient{2, 'c', 3},
       "只提供了 2 条光谱，但系数 c 非 0（系数 c 固定对应第 3 条光谱）"},
      {LengthMismatch{401, 400}, "光谱数据长度应为 401 点，实际为 400 点"},
      {NonFiniteValue{}, "数据包含非有限数值（NaN / Inf）"},
      {NegativeMaximum{-1}, "数值最大值为负：-1，无法做最大值归一化"},
      {NegativeMaximum{-1e-20}, "数值最大值为负：-0.00000000000000000001，无法做最大值归一化"},
      {EmptySequence{}, "序列为空，无法计算最大值"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.error), c.text);
}

}  // namespace
}  // namespace spectrum_synthesizer
