// Requests built to break a reader: each must come back as the error document, with the reason,
// never as a crash, a hang or a report. (The 100 MB request runs in tools/ci/20-fuzz.sh.)

#include <gtest/gtest.h>

#include <string>

#include "spectrum_lumora/api.hpp"

namespace spectrum_lumora {
namespace {

std::string error_document(const std::string& message) {
  return "{\"api_version\":\"1.0\",\"error\":\"" + message + "\",\"ok\":false}";
}

struct Case {
  const char* what;
  std::string request;
  std::string error;  // the message of the error document
};

void expect_errors(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(run_json(c.request), error_document(c.error)) << c.what;
  }
}

TEST(HostileRequest, DeepNestingIsRefusedAtTheLimit) {
  const std::string deep(100000, '[');
  expect_errors({
      {"100 000 brackets", deep,
       "输入 JSON 解析失败: recursion limit exceeded at line 1 column 129"},
      {"100 000 brackets in a list", "{\"overrides\": {\"red\": " + deep,
       "输入 JSON 解析失败: recursion limit exceeded at line 1 column 149"},
      {"100 000 objects",
       std::string(20000, ' ') +
           [] {
             std::string text;
             for (int i = 0; i < 100000; ++i) text += "{\"a\":";
             return text;
           }(),
       "输入 JSON 解析失败: recursion limit exceeded at line 1 column 20641"},
  });
}

TEST(HostileRequest, NumbersBeyondDoubleAreRefusedAndTinyOnesReadAsZero) {
  expect_errors({
      {"1e999 as a peak", R"({"blue_peak_nm": 1e999})",
       "输入 JSON 解析失败: number overflow parsing '1e999' at line 1 column 23"},
      {"-1e999 in a ratio", R"({"mode": {"manual": [1, -1e999, 1]}})",
       "输入 JSON 解析失败: number overflow parsing '-1e999' at line 1 column 31"},
      {"an integer of 400 digits", "{\"current_ma\": 1" + std::string(400, '0') + "}",
       "输入 JSON 解析失败: number overflow parsing '1" + std::string(400, '0') +
           "' at line 1 column 417"},
      // 1e-999 is the double nearest to it, +0: the model refuses a 0 nm peak, and a ratio of
      // nothing but tiny numbers sums to 0.
      {"1e-999 as a peak", R"({"blue_peak_nm": 1e-999})",
       "光谱生成失败: 最终峰值波长 0 nm 超出合法范围 440–540 nm"},
      {"1e-999 in a ratio", R"({"mode": {"manual": [1e-999, 0, -1e-999]}})",
       "手动占比不能全为 0。"},
  });
}

TEST(HostileRequest, InvalidUtf8AndNulBytesGiveAUtf8ErrorDocument) {
  const std::string replacement = "\xEF\xBF\xBD";
  expect_errors({
      {"a stray byte", "\xff{}",
       "输入 JSON 解析失败: syntax error while parsing value - invalid literal; last read: '" +
           replacement + "' at line 1 column 1"},
      {"invalid UTF-8 in a key", "{\"mo\xC0\xAF\": 1}",
       "输入 JSON 解析失败: syntax error while parsing object key - invalid string: ill-formed "
       "UTF-8 byte; last read: '\\\"mo" +
           replacement + "'; expected string literal at line 1 column 5"},
      // Valid input whose first faulty token is a multi-byte character: the reader has read only
      // its first byte when it gives up.
      {"a character cut short", "{\"comment\": 中}",
       "输入 JSON 解析失败: syntax error while parsing value - invalid literal; last read: "
       "'\\\"comment\\\": " +
           replacement + "' at line 1 column 13"},
      {"NUL inside a string", std::string("{\"comment\": \"a\0b\"}", 18),
       "输入 JSON 解析失败: syntax error while parsing value - invalid string: control character "
       "U+0000 (NUL) must be escaped to \\\\u0000; last read: '\\\"a<U+0000>' at line 1 column 15"},
      {"NUL after the request", std::string("{}\0", 3),
       "输入 JSON 解析失败: syntax error while parsing value - unexpected '<U+0000>'; expected end "
       "of input at line 1 column 3"},
      // The reader's lexer takes a NUL between tokens for the end of the text.
      {"nothing but NUL", std::string(3, '\0'),
       "输入 JSON 解析失败: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal at line 1 column 1"},
      {"a whole request after a NUL", std::string("{}\n\0{\"mode\": \"manual\"}", 21),
       "输入 JSON 解析失败: syntax error while parsing value - unexpected '<U+0000>'; expected end "
       "of input at line 2 column 1"},
  });
}

TEST(HostileRequest, AMillionValuesAreCountedNotUsed) {
  std::string request = "{\"overrides\": {\"cf_b\": [";
  for (int i = 0; i < 1000000; ++i) request += "0.5,";
  request += "1]}}";
  expect_errors(
      {{"a list of a million and one values", request, "CF_B 长度必须为 401，实际 1000001。"}});
}

}  // namespace
}  // namespace spectrum_lumora
