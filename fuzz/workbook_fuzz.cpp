// Any bytes offered as a workbook archive, read as XLSX and as ODS (the ZIP container: minizip
// from memory, with small limits so that a deflate bomb is found within the fuzzer's memory).
// A refusal is a UTF-8 message; every sheet is text the spectral reader reads or refuses with a
// UTF-8 message, and never longer than the limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_files/read.hpp"
#include "spectrum_files/workbook.hpp"

namespace {

using lumora_fuzz::is_valid_utf8;
using lumora_fuzz::require;

void check(std::string_view bytes, spectrum_files::WorkbookFormat format) {
  spectrum_files::WorkbookLimits limits;
  limits.part_bytes = 4'000'000;
  limits.total_bytes = 8'000'000;
  limits.sheet_text_bytes = 4'000'000;
  const auto workbook = spectrum_files::read_workbook(bytes, format, {}, limits);
  if (!workbook) {
    require(is_valid_utf8(message(workbook.error())), "a refusal that is not UTF-8",
            message(workbook.error()));
    return;
  }
  for (const auto& sheet : *workbook) {
    if (!sheet.text) {
      require(is_valid_utf8(message(sheet.text.error())), "a sheet refusal that is not UTF-8");
      continue;
    }
    require(sheet.text->size() <= limits.sheet_text_bytes, "a sheet text over its limit");
    spectrum_files::ReadOptions options;
    options.format = spectrum_files::FormatHint::delimited_text;
    options.reverse_decreasing = true;
    const auto table = spectrum_files::read_spectral_table(*sheet.text, options);
    if (!table) {
      require(is_valid_utf8(spectrum_files::message(table.error())),
              "a table refusal that is not UTF-8");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes, spectrum_files::WorkbookFormat::xlsx);
  check(bytes, spectrum_files::WorkbookFormat::ods);
  return 0;
}
