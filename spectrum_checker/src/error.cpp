/*
 * Turns a CheckerError into one message, prefixed by its kind; std::visit requires an overload for
 * each alternative.
 */
#include "spectrum_checker/error.hpp"

namespace spectrum_checker {

std::string to_string(const CheckerError& error) {
  struct Text {
    std::string operator()(const Json& e) const { return "JSON 解析失败：" + e.message; }
    std::string operator()(const Invalid& e) const { return "输入数据不合法：" + e.message; }
  };
  return std::visit(Text{}, error);
}

}  // namespace spectrum_checker
