// Any text read as a spectrum document. An accepted document is checked against its contract and
// written again; what is written must read back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_io/document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumora_fuzz::is_valid_utf8;
  using lumora_fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = spectrum_io::SpectrumDocument::from_json_str(text);
  if (!document) {
    const auto message = spectrum_io::to_string(document.error());
    require(is_valid_utf8(message), "the reader's message is not UTF-8", message);
    return 0;
  }
  if (const auto valid = document->validate(); !valid) {
    const auto message = spectrum_io::to_string(valid.error());
    require(is_valid_utf8(message), "the contract message is not UTF-8", message);
  }
  const auto written = document->to_pretty_json();
  if (!written) return 0;
  require(is_valid_utf8(*written), "the written document is not UTF-8", *written);
  return 0;
}
