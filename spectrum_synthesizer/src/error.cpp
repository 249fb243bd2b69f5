#include "spectrum_synthesizer/error.hpp"

#include "spectrum_text/format.hpp"

namespace spectrum_synthesizer {
namespace {

using spectrum_text::shortest;

std::string text_of(const EmptyColumn&) { return "强度列为空：没有任何数据点"; }
std::string text_of(const NoValidValues&) { return "强度列中没有任何有效数值（全部单元格为空值）"; }
std::string text_of(const TooFewPoints& e) {
  return "有效数值点数不足：得到 " + std::to_string(e.count) + " 个，线性插值至少需要 2 个";
}
std::string text_of(const UnparsableValue& e) {
  return "第 " + std::to_string(e.position) + " 个数据点无法解析为有限数值：'" + e.text + "'";
}
std::string text_of(const NegativeCoefficient& e) {
  return "系数 " + std::string(1, e.name) + " 为负值：" + shortest(e.value) + "（系数不允许为负）";
}
std::string text_of(const NonFiniteCoefficient& e) {
  return "系数 " + std::string(1, e.name) + " 不是有限数值：" + shortest(e.value);
}
std::string text_of(const SpectrumCount& e) {
  return "光谱数量应为 " + std::to_string(e.min) + "..=" + std::to_string(e.max) + "，实际为 " +
         std::to_string(e.actual);
}
std::string text_of(const ExtraCoefficient& e) {
  const std::string name(1, e.name);
  return "只提供了 " + std::to_string(e.spectrum_count) + " 条光谱，但系数 " + name +
         " 非 0（系数 " + name + " 固定对应第 " + std::to_string(e.position) + " 条光谱）";
}
std::string text_of(const LengthMismatch& e) {
  return "光谱数据长度应为 " + std::to_string(e.expected) + " 点，实际为 " +
         std::to_string(e.actual) + " 点";
}
std::string text_of(const NonFiniteValue&) { return "数据包含非有限数值（NaN / Inf）"; }
std::string text_of(const NegativeMaximum& e) {
  return "数值最大值为负：" + shortest(e.maximum) + "，无法做最大值归一化";
}
std::string text_of(const EmptySequence&) { return "序列为空，无法计算最大值"; }

}  // namespace

std::string to_string(const SynthesisError& error) {
  return std::visit([](const auto& e) { return text_of(e); }, error);
}

}  // namespace spectrum_synthesizer
