#include "spectrum_io/error.hpp"

#include <cstdio>

#include "spectrum_text/overloaded.hpp"

namespace spectrum_io {

using spectrum_text::Overloaded;

std::string to_string(const SpectrumIoError& error) {
  return std::visit(
      Overloaded{
          [](const IoFailure& e) { return "文件读写失败：" + e.error.message(); },
          [](const JsonFailure& e) { return "JSON 处理失败：" + e.message; },
          [](const ContractViolation& e) { return "内置基准光谱契约校验失败：" + e.message; },
      },
      error);
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(byte));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace spectrum_io
