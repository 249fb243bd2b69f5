#pragma once
// Faults of the colorimetry library. All its texts are built in error.cpp.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace spectrum_colorimeter {

// Input arrays that cannot be analysed; `detail` says which input and why.
struct InvalidData {
  std::string detail;
};

using ColorimeterError = std::variant<InvalidData>;

// "输入数据非法: <detail>".
std::string to_string(const ColorimeterError& error);

// The details, each naming the input as the caller spells it ("blue", "cf_r", ...).
InvalidData wrong_length(std::string_view input, std::size_t expected, std::size_t actual);
InvalidData non_finite_values(std::string_view input);
InvalidData no_positive_peak(std::string_view input, double maximum);

// Warning, not an error: a filter ("CF_R", "CF_G", "CF_B") with transmissions outside [0, 1].
std::string filter_range_warning(std::string_view filter);

}  // namespace spectrum_colorimeter
