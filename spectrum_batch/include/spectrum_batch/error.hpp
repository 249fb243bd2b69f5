#pragma once
// What the batch colorimeter tells the user: why a limits file, a row or a report failed, why a
// limit was not met, and notes on the way. Each record carries the offending value and its
// context; message() builds the user's text, and every text of the library is built in
// src/error.cpp. (The faults of spectral files and workbooks are spectrum_files'.)

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace spectrum_batch {

// ---- A limits file (limits.hpp)
enum class LimitValueProblem {
  json_reader,             // the JSON reader's own text is the detail
  not_two_finite_numbers,  // a pair such as "xy" or "peak_nm"
  not_non_negative,        // "tolerance", "min_luminous_transmittance"
  lower_above_upper,       // "peak_nm"
  both_xy_and_uv,
};
struct LimitValueFault {
  LimitValueProblem problem = LimitValueProblem::json_reader;
  std::string detail;  // json_reader: the reader's text; else where the value ends ("（第 3 行…）")
};

struct LimitsJsonSyntax {
  std::string description;  // the JSON reader's text
};
struct LimitsNotAnObject {
  std::string description;
};
struct LimitNotAnObject {
  std::string name;  // the spectrum the limit is for
  std::string description;
};
struct BadLimitValue {
  std::string name;
  std::string key;
  LimitValueFault fault;
};
struct UnknownLimitField {
  std::string name;
  std::string key;
  std::string at;  // where the member ends
};
struct TargetWithoutTolerance {  // "xy"/"uv" and "tolerance" go together
  std::string name;
  std::string at;
};
using LimitsFault = std::variant<LimitsJsonSyntax, LimitsNotAnObject, LimitNotAnObject,
                                 BadLimitValue, UnknownLimitField, TargetWithoutTolerance>;
std::string message(const LimitsFault& fault);

// ---- A limit not met (Verdict::reasons)
struct ColourOutsideTolerance {
  bool in_xy = true;  // else u′v′
  double a = 0;       // the colour measured
  double b = 0;
  double target_a = 0;
  double target_b = 0;
  double distance = 0;
  double tolerance = 0;
};
struct PeakOutsideRange {
  double peak_nm = 0;
  double lowest_nm = 0;
  double highest_nm = 0;
};
struct LuminousTransmittanceBelow {
  double value = 0;
  double minimum = 0;
};
struct TransmittanceLimitOnEmitter {};
using LimitMiss = std::variant<ColourOutsideTolerance, PeakOutsideRange, LuminousTransmittanceBelow,
                               TransmittanceLimitOnEmitter>;
std::string message(const LimitMiss& miss);

// ---- A row without figures
struct InputUnreadable {
  std::string reason;   // the system's words
  bool folder = false;  // a folder among the inputs that could not be listed
};
// X + Y + Z not positive, or (overflow) beyond the largest double: values too large to sum.
struct FilterPassesNoLight {
  std::string illuminant;
  bool overflow = false;
};
struct NoChromaticity {  // an emitter
  bool overflow = false;
};
using RowFault = std::variant<InputUnreadable, FilterPassesNoLight, NoChromaticity>;
std::string message(const RowFault& fault);

// ---- Notes on a row or on the batch
struct WavelengthGap {  // inside 380–780 nm, more than twice the table's usual step
  double from_nm = 0;
  double to_nm = 0;
  double step_nm = 0;
  double usual_step_nm = 0;
};
struct MoreWavelengthGaps {
  std::size_t count = 0;  // beyond those reported one by one
};
struct LimitWithoutColumn {
  std::string name;
};
struct InstrumentFigureApart {  // an instrument's figure beyond its tolerance of Lumora's
  std::string figure;           // the report's column name: "x", "cct_k", "illuminance_lx"
  double instrument = 0;
  double lumora = 0;
  double tolerance = 0;
  bool relative = false;  // a fraction of the instrument's figure
};
struct InstrumentDisagrees {
  std::vector<InstrumentFigureApart> figures;
};
struct DatasheetFigureMissing {  // an emitter without light where a datasheet figure weighs it
  bool alpha_opic = false;       // nothing under V(λ)
  bool blue_ratios = false;      // nothing in 380–700 nm
};
using BatchNote = std::variant<WavelengthGap, MoreWavelengthGaps, LimitWithoutColumn,
                               InstrumentDisagrees, DatasheetFigureMissing>;
std::string message(const BatchNote& note);

// ---- The XLSX report
struct NoTemporaryFolder {
  std::string reason;  // the system's words
};
struct ReportWorkbookNotCreated {
  std::string path;
};
struct ReportWorkbookNotWritten {
  std::string reason;  // libxlsxwriter's words
};
struct ReportWorkbookNotReadBack {
  std::string path;
};
using ReportFault = std::variant<NoTemporaryFolder, ReportWorkbookNotCreated,
                                 ReportWorkbookNotWritten, ReportWorkbookNotReadBack>;
std::string message(const ReportFault& fault);

// ---- Words the reports show
std::string backlight_white_name();                                   // the built-in illuminant
std::string joined_reasons(const std::vector<std::string>& reasons);  // one report cell

}  // namespace spectrum_batch
