// Any bytes offered to lumora-batch as a delimited text table (first byte even) or a JSON
// document of spectra (odd): the asset form, a list of them, or wavelengths with named spectra;
// with the first byte's second bit set, the emitters' datasheet figures too.
// Every row is either measured, with finite figures, or an error whose text is UTF-8; the CSV
// and JSON reports of the batch are UTF-8; the rows are the same on one thread and on three.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "spectrum_batch/batch.hpp"
#include "spectrum_batch/report.hpp"

namespace {

using lumora_fuzz::is_valid_utf8;
using lumora_fuzz::require;

void check_row(const spectrum_batch::Row& row) {
  require(is_valid_utf8(row.error) && is_valid_utf8(row.column), "a row text that is not UTF-8",
          row.error);
  for (const auto& warning : row.warnings) {
    require(is_valid_utf8(warning), "a warning that is not UTF-8", warning);
  }
  if (!row.error.empty()) {
    require(!row.filter && !row.emitter, "an error row with figures");
    return;
  }
  require(row.filter.has_value() != row.emitter.has_value(), "a row neither filter nor emitter");
  if (row.filter) {
    require(std::isfinite(row.filter->xy.x) && std::isfinite(row.filter->xy.y) &&
                std::isfinite(row.filter->luminous_transmittance),
            "a filter figure not finite");
    require(row.filter->passband.first_nm <= row.filter->peak_nm &&
                row.filter->peak_nm <= row.filter->passband.last_nm,
            "a passband that does not hold its peak");
  }
  if (row.emitter) {
    require(std::isfinite(row.emitter->xy.x) && std::isfinite(row.emitter->uv.v),
            "an emitter chromaticity not finite");
    if (const auto& datasheet = row.emitter->datasheet) {
      require(std::isfinite(datasheet->from_reference.delta_uv) &&
                  datasheet->from_reference.delta_uv >= 0,
              "a distance from the reference white not finite");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool json = data[0] % 2 == 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<spectrum_batch::InputFile> files = {
      {json ? "光谱.json" : "光谱.csv", bytes, {}}};
  spectrum_batch::BatchOptions options;
  options.threads = 1;
  if ((data[0] & 2) != 0) {
    options.datasheet =
        spectrum_batch::DatasheetRequest{spectrum_display::ReferenceWhite::dci, 250.0};
  }
  const auto report = spectrum_batch::run_batch(files, options);
  require(!report.rows.empty(), "a file without a row");
  for (const auto& row : report.rows) check_row(row);
  const std::string csv = spectrum_batch::csv_report(report);
  require(is_valid_utf8(csv), "a CSV report that is not UTF-8", csv);
  require(is_valid_utf8(spectrum_batch::json_report(report)), "a JSON report that is not UTF-8");
  options.threads = 3;
  require(spectrum_batch::csv_report(spectrum_batch::run_batch(files, options)) == csv,
          "rows that depend on the number of threads", csv);
  return 0;
}
