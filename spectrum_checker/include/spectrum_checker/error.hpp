#pragma once
// Why a spectrum could not be judged. to_string builds the user's text.

#include <string>
#include <variant>

namespace spectrum_checker {

// The document is not valid JSON for a SpectrumJson.
struct Json {
  std::string message;  // the JSON reader's fault description
};

// The document reads but its spectrum cannot be judged.
struct Invalid {
  std::string message;  // a complete sentence saying what is wrong
};

using CheckerError = std::variant<Json, Invalid>;

// "JSON 解析失败：..." or "输入数据不合法：...".
std::string to_string(const CheckerError& error);

}  // namespace spectrum_checker
