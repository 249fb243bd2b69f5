/*
 * Builds the user-facing Chinese texts for rejected inputs and odd filters. The InvalidData
 * builders fill in only the detail; to_string puts the shared prefix in front, so a detail must
 * not carry it.
 */
#include "spectrum_colorimeter/error.hpp"

#include "spectrum_text/format.hpp"

namespace spectrum_colorimeter {

std::string to_string(const ColorimeterError& error) {
  return std::visit([](const InvalidData& e) { return "输入数据非法: " + e.detail; }, error);
}

// The range text is fixed and fits only expected = 401 (380 to 780 inclusive).
InvalidData wrong_length(std::string_view input, std::size_t expected, std::size_t actual) {
  return {std::string(input) + " 长度必须为 " + std::to_string(expected) +
          "（380–780 nm、间隔 1 nm），实际 " + std::to_string(actual) + "。"};
}

InvalidData non_finite_values(std::string_view input) {
  return {std::string(input) + " 含非有限值（NaN/Inf）。"};
}

InvalidData no_positive_peak(std::string_view input, double maximum) {
  return {std::string(input) + " 无正峰值（max = " + spectrum_text::shortest(maximum) +
          "），无法归一化。"};
}

std::string filter_range_warning(std::string_view filter) {
  return std::string(filter) + " 存在 <0 或 >1 的取值（透射率语义下不常见），已按原值参与计算。";
}

}  // namespace spectrum_colorimeter
