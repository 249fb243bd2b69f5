// Any text handed to the eye-comfort checker's text entry: a report that can be written as JSON,
// or an error whose text is UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_checker/checks.hpp"
#include "spectrum_checker/checks_json.hpp"
#include "spectrum_checker/error.hpp"
#include "spectrum_text/json_write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumora_fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto report = spectrum_checker::judge_text(text, spectrum_checker::JudgeConfig{});
  if (!report) {
    const auto message = spectrum_checker::to_string(report.error());
    require(lumora_fuzz::is_valid_utf8(message), "the message is not UTF-8", message);
    return 0;
  }
  const auto written = spectrum_text::write_json(spectrum_checker::to_json(*report),
                                                 spectrum_text::JsonStyle::Indented);
  require(lumora_fuzz::is_valid_utf8(written), "the report is not UTF-8", written);
  return 0;
}
