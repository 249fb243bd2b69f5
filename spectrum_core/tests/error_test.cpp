#include "spectrum_core/error.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace spectrum_core {
namespace {

TEST(SpectrumErrorText, FillsEachVariantWithItsValues) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    SpectrumError error;
    const char* text;
  };
  const Case cases[] = {
      {FinalPeakOutOfRange{600}, "最终峰值波长 600 nm 超出合法范围 440–540 nm"},
      {FinalPeakOutOfRange{439.5}, "最终峰值波长 439.5 nm 超出合法范围 440–540 nm"},
      {CurrentOutOfRange{0.0001}, "电流 0.0001 mA 超出合法范围 1–500 mA"},
      {NonFiniteInput{"current_ma", nan}, "输入 current_ma 的值 NaN 不是有限数"},
      {NonFiniteInput{"final_peak_nm", inf}, "输入 final_peak_nm 的值 inf 不是有限数"},
      {NonFiniteInput{"final_peak_nm", -inf}, "输入 final_peak_nm 的值 -inf 不是有限数"},
      {UnsupportedOperatingMode{}, "不支持的工作模式：V1 仅支持瞬态（Transient）"},
      {UnsupportedNormalization{}, "不支持的归一化方式：V1 仅支持峰值归一化（Peak）"},
      {UnsupportedSampling{}, "不支持的采样配置：V1 固定 380–780 nm、步长 1 nm"},
      {InvalidTemplate{"模板至少需要 2 个采样点"}, "参考模板数据无效：模板至少需要 2 个采样点"},
      {NumericalFailure{"质心不是有限数"}, "数值计算失败：质心不是有限数"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.error), c.text);
}

}  // namespace
}  // namespace spectrum_core
