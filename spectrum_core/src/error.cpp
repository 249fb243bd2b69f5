#include "spectrum_core/error.hpp"

#include "spectrum_grid/grid.hpp"
#include "spectrum_grid/model_limits.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/overloaded.hpp"

namespace spectrum_core {

using spectrum_text::Overloaded;

std::string to_string(const SpectrumError& error) {
  using spectrum_text::shortest;
  return std::visit(
      Overloaded{
          [](const FinalPeakOutOfRange& e) {
            return "最终峰值波长 " + shortest(e.final_peak_nm) + " nm 超出合法范围 " +
                   shortest(spectrum_grid::min_peak_nm) + "–" +
                   shortest(spectrum_grid::max_peak_nm) + " nm";
          },
          [](const CurrentOutOfRange& e) {
            return "电流 " + shortest(e.current_ma) + " mA 超出合法范围 " +
                   shortest(spectrum_grid::min_current_ma) + "–" +
                   shortest(spectrum_grid::max_current_ma) + " mA";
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
            return "不支持的采样配置：V1 固定 " + std::to_string(spectrum_grid::first_nm) + "–" +
                   std::to_string(spectrum_grid::last_nm) + " nm、步长 " +
                   std::to_string(spectrum_grid::step_nm) + " nm";
          },
          [](const InvalidTemplate& e) { return "参考模板数据无效：" + e.message; },
          [](const NumericalFailure& e) { return "数值计算失败：" + e.message; },
      },
      error);
}

using spectrum_text::shortest;

InvalidTemplate template_too_short() { return {"模板至少需要 2 个采样点"}; }
InvalidTemplate template_length_mismatch() { return {"波长与强度数组长度不一致"}; }
InvalidTemplate template_wavelength_not_finite(std::size_t index, double wavelength_nm) {
  return {"第 " + std::to_string(index) + " 点波长 " + shortest(wavelength_nm) + " 不是有限数"};
}
InvalidTemplate template_intensity_not_finite(std::size_t index, double intensity) {
  return {"第 " + std::to_string(index) + " 点强度 " + shortest(intensity) + " 不是有限数"};
}
InvalidTemplate template_not_increasing(std::size_t index, double wavelength_nm) {
  return {"波长数组必须严格递增，第 " + std::to_string(index) + " 点 " + shortest(wavelength_nm) +
          " 未大于前一点"};
}
NumericalFailure template_peak_not_positive() {
  return {"模板最大强度为 0 或非有限值，无法做峰值归一化"};
}
NumericalFailure no_half_max_left_of_peak() { return {"无法在峰值左侧找到半高交点"}; }
NumericalFailure no_half_max_right_of_peak() { return {"无法在峰值右侧找到半高交点"}; }
NumericalFailure template_crossings_out_of_order() {
  return {"半高交点顺序异常，无法计算实测 FWHM"};
}
NumericalFailure sampling_empty_or_mismatched() {
  return {"光谱采样数组为空或长度不一致，无法计算指标"};
}
NumericalFailure sampled_peak_not_finite() { return {"采样峰值不是有限数"}; }
NumericalFailure crossings_out_of_order() { return {"半高交点与采样峰值的顺序异常"}; }
NumericalFailure area_not_positive() { return {"光谱积分面积为 0 或非有限值，无法计算质心"}; }
NumericalFailure centroid_not_finite() { return {"质心不是有限数"}; }
NumericalFailure target_fwhm_not_positive(double target_fwhm_nm) {
  return {"目标半峰宽 " + shortest(target_fwhm_nm) + " 非有限或非正数，无法变形模板"};
}
NumericalFailure template_fwhm_not_positive() { return {"模板实测半峰宽非正数，无法变形模板"}; }
NumericalFailure generated_peak_not_positive() {
  return {"生成光谱的最大强度为 0，无法做峰值归一化"};
}

}  // namespace spectrum_core
