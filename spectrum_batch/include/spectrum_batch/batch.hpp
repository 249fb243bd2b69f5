#pragma once
// The batch colorimeter: many spectral files in, one row per spectrum out. Each value column of
// every table (every sheet of a workbook, every element of a JSON list) is classed as a colour
// filter or an emitter, put onto the standard grid by spectrum_files and measured
// (figures.hpp), and judged against its limits when there are any. A file, sheet or column that
// cannot be read or measured is a row with its error; the others go on. Rows come in input order
// (file, sheet, column) whatever the number of threads.
//
// How a column is classed without --filters/--emitters (ClassMode::automatic), first rule that
// applies:
//   1. a TM-27 document: its SpectralQuantity; "transmittance"/"reflectance" is a filter,
//      anything else an emitter;
//   2. the column's name or unit names a filter: it contains "transmi", "filter", "%", "透过",
//      "透射", "滤光", "彩膜" or "色阻", or a word starting with "CF" (CF_R, cf-g) or "T" alone or
//      followed by a bracket or "%" (T, T(%), T%);
//   3. the sheet's name does so;
//   4. the file's name does so;
//   5. otherwise it is an emitter.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_batch/figures.hpp"
#include "spectrum_batch/instrument.hpp"
#include "spectrum_batch/limits.hpp"
#include "spectrum_files/grid.hpp"
#include "spectrum_work/progress.hpp"

namespace spectrum_batch {

enum class ClassMode { automatic, filters, emitters };
enum class SpectrumClass { filter, emitter };
// Which rule classed a column, in the order above; `option` for --filters / --emitters.
enum class ClassRule { option, quantity, column_name, sheet_name, file_name, fallback };

struct InputFile {
  std::string name;        // as the user gave it, without "#COLUMN"; shown in the report
  std::string bytes;       // the file's content
  std::string read_error;  // not empty: the file could not be read (the system's words)
  // FILE#COLUMN (spectrum_files::parse_spectrum_reference): that one column; monostate: all.
  spectrum_files::ColumnChoice column = {};
  std::string sheet = {};  // a workbook's sheet named with the column ("book.xlsx#Sheet1!R")
  bool folder = false;     // with read_error: a folder that could not be listed
};

struct BatchOptions {
  ClassMode mode = ClassMode::automatic;
  Illuminant illuminant = cie_d65();
  // Every chromaticity, the locus of the dominant wavelength and the CCT. The program's own
  // default is the CIE 1931 1 nm table (it measures files against instruments); the library's is
  // the product's observer, the one every other part of the product uses.
  spectrum_colorimeter::Observer observer = spectrum_colorimeter::Observer::product;
  std::optional<Limits> limits;
  bool eye_comfort = false;                   // the four-item judgement of every emitter
  std::optional<DatasheetRequest> datasheet;  // the datasheet figures of every emitter
  std::vector<std::string> sheets;            // workbook sheets to read; empty: all
  unsigned threads = 0;                       // 0: one per hardware thread
  // A filter that misses the ends of 380–780 nm: held out (with a warning in its row) or refused.
  spectrum_files::RangeRule range = spectrum_files::RangeRule::hold_ends;
  // Counts the files done; cancelled, the columns not yet measured stay empty and the files not
  // yet read give no row.
  spectrum_work::Progress* progress = nullptr;
};

struct Row {
  std::string file;
  std::string sheet;   // workbooks; "[i]" for an element of a JSON list; else empty
  std::string column;  // empty when the whole file or sheet failed
  std::optional<SpectrumClass> kind;
  ClassRule rule = ClassRule::fallback;
  std::optional<double> covered_first_nm;  // the range the file covers
  std::optional<double> covered_last_nm;
  std::optional<FilterFigures> filter;
  std::optional<EmitterFigures> emitter;
  std::optional<Verdict> verdict;  // when a limit names the column
  // An emitter whose file names the instrument's own figures (an instrument export).
  std::optional<InstrumentComparison> instrument;
  std::vector<std::string> warnings;
  std::string error;  // not empty: nothing was measured

  bool failed() const { return !error.empty() || (verdict && !verdict->passed); }
};

struct BatchReport {
  std::string illuminant;  // its name
  Xy illuminant_xy;
  std::optional<DatasheetRequest> datasheet;  // as asked: the reports then carry its columns
  std::vector<Row> rows;
  std::vector<std::string> warnings;  // about the batch as a whole (limits that name no column)

  bool any_error() const;
  bool any_limit_failed() const;
};

BatchReport run_batch(std::span<const InputFile> files, const BatchOptions& options);

// The same, with each file read only when its turn comes (`read(i)` gives file i, its bytes
// included) and dropped once its rows are made, so that memory does not grow with the inputs:
// files are read, parsed and measured in groups of at most max_group_files files, a group closing
// once its files hold max_group_bytes; what is held at once is one group's files with their
// tables (at most 64 MB of bytes beyond the file that filled it, itself at most 64 MB), and the
// rows (about 1 kB each). Progress counts files.
inline constexpr std::size_t max_group_bytes = 64'000'000;
inline constexpr std::size_t max_group_files = 256;
BatchReport run_batch(std::size_t file_count, const std::function<InputFile(std::size_t)>& read,
                      const BatchOptions& options);

// The words of each class and rule as reports show them: "filter"/"emitter", "option",
// "quantity", "column_name", "sheet_name", "file_name", "fallback".
std::string_view to_string(SpectrumClass kind);
std::string_view to_string(ClassRule rule);

// Gaps in a table's wavelengths inside 380–780 nm: steps more than twice the table's usual
// (median) step, as the user's text, one per gap (at most `max_reported`, then a count).
std::vector<std::string> wavelength_gaps(std::span<const double> wavelengths_nm,
                                         std::size_t max_reported = 3);

}  // namespace spectrum_batch
