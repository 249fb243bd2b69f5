#pragma once
// The key figures of a run, for scripts and spreadsheets: one compact JSON line, or a CSV header
// and one row. The full report stays the reference; every figure here is one of its numbers or
// computed from them (the white's u′v′, CCT and Duv from its x, y).

#include <string>
#include <string_view>

#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_lumora {

// {"blue_peak_nm": ..., ..., "passed": true}: compact, the figures in column order (the CSV
// header's), no line break.
std::string summary_json(const StudioInput& input, const StudioReport& report);

// The column names, comma-separated, and the row of figures below them (no final line break);
// the panel's columns are empty when the run had no panel analysis.
std::string summary_csv(const StudioInput& input, const StudioReport& report);

// How run_request answers.
enum class ReportForm {
  full,     // the indented success document (run_json)
  summary,  // {"api_version", "ok": true, "summary": {...}} on one line
  csv,      // summary_csv
};

// Runs one request and answers in the given form; a failure is always the compact error
// document. `ok` tells which it was.
struct Answer {
  bool ok = false;
  std::string text;
};
Answer run_request(std::string_view text, ReportForm form);
// The same for a request already read. `report` receives the run's report on success, for callers
// that also write its spectra out.
Answer run_request(const StudioInput& input, ReportForm form, StudioReport* report = nullptr);

}  // namespace spectrum_lumora
