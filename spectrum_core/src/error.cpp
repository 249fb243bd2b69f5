#include "spectrum_core/error.hpp"

#include "spectrum_text/format.hpp"
#include "spectrum_text/overloaded.hpp"

namespace spectrum_core {

using spectrum_text::Overloaded;

std::string to_string(const SpectrumError& error) {
  using spectrum_text::shortest;
  return std::visit(
      Overloaded{
          [](const FinalPeakOutOfRange& e) {
            return "最终峰值波长 " + shortest(e.final_peak_nm) + " nm 超出合法范围 440–540 nm";
          },
          [](const CurrentOutOfRange& e) {
            return "电流 " + shortest(e.current_ma) + " mA 超出合法范围 1–500 mA";
          },
          [](const NonFiniteInput& e) {
            return "输入 " + std::string(e.field) + " 的值 " + shortest(e.value) + " 不是有限数";
          },
          [](const UnsupportedOperatingMode&) {
            return std::string("不支持的工作模式：V1 仅支持瞬态（Transient）");
          },
          [](const UnsupportedNormalization&) {
            return std::string("不支持的归一化方式：V1 仅支持峰值归一化（Peak）");
          },
          [](const UnsupportedSampling&) {
            return std::string("不支持的采样配置：V1 固定 380–780 nm、步长 1 nm");
          },
          [](const InvalidTemplate& e) { return "参考模板数据无效：" + e.message; },
          [](const NumericalFailure& e) { return "数值计算失败：" + e.message; },
      },
      error);
}

}  // namespace spectrum_core
