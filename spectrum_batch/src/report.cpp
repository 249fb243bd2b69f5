#include "spectrum_batch/report.hpp"

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <system_error>

#include "spectrum_batch/error.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_write.hpp"
#include "spectrum_text/system_error.hpp"
#include "spectrum_text/table.hpp"

namespace spectrum_batch {
namespace {

using spectrum_text::fixed;
using spectrum_text::shortest;

std::string status_of(const Row& row) {
  if (!row.error.empty()) return "error";
  if (!row.verdict) return "ok";
  return row.verdict->passed ? "pass" : "fail";
}

// The columns, each with the figure it shows and the digits it means: chromaticities to 5
// decimals (a JND is about 0.003), wavelengths to 0.1 nm (band edges, dominant wavelength; the
// grid is 1 nm), widths and centroids to 0.01 nm as the product reports its channels, CCT to 1 K.
struct Column {
  const char* name;
  std::function<std::optional<double>(const Row&)> value;
  std::function<std::string(double)> form;
};

std::function<std::string(double)> decimals(int n) {
  return [n](double v) { return fixed(v, n); };
}

std::string significant(double value, int digits) { return fmt::format("{:.{}g}", value, digits); }

template <class F>
std::function<std::optional<double>(const Row&)> of_filter(F f) {
  return [f](const Row& row) -> std::optional<double> {
    if (!row.filter) return std::nullopt;
    return f(*row.filter);
  };
}
template <class F>
std::function<std::optional<double>(const Row&)> of_emitter(F f) {
  return [f](const Row& row) -> std::optional<double> {
    if (!row.emitter) return std::nullopt;
    return f(*row.emitter);
  };
}
template <class F>
std::function<std::optional<double>(const Row&)> of_either(F f) {
  return [f](const Row& row) -> std::optional<double> {
    if (row.filter) return f(*row.filter);
    if (row.emitter) return f(*row.emitter);
    return std::nullopt;
  };
}

const std::vector<Column>& number_columns() {
  using F = FilterFigures;
  using E = EmitterFigures;
  static const std::vector<Column> columns = {
      {"x", of_either([](const auto& f) { return f.xy.x; }), decimals(5)},
      {"y", of_either([](const auto& f) { return f.xy.y; }), decimals(5)},
      {"u_prime", of_either([](const auto& f) { return f.uv.u; }), decimals(5)},
      {"v_prime", of_either([](const auto& f) { return f.uv.v; }), decimals(5)},
      {"luminous_transmittance", of_filter([](const F& f) { return f.luminous_transmittance; }),
       decimals(5)},
      {"dominant_nm", of_filter([](const F& f) -> std::optional<double> {
         if (!f.dominant || f.dominant->complementary) return std::nullopt;
         return f.dominant->wavelength_nm;
       }),
       decimals(1)},
      {"complementary_nm", of_filter([](const F& f) -> std::optional<double> {
         if (!f.dominant || !f.dominant->complementary) return std::nullopt;
         return f.dominant->wavelength_nm;
       }),
       decimals(1)},
      {"purity", of_filter([](const F& f) -> std::optional<double> {
         if (!f.dominant) return std::nullopt;
         return f.dominant->purity;
       }),
       decimals(4)},
      {"peak_nm", of_either([](const auto& f) { return f.peak_nm; }), decimals(0)},
      {"peak_transmission", of_filter([](const F& f) { return f.peak_transmission; }),
       [](double v) { return significant(v, 5); }},
      {"passband_first_nm", of_filter([](const F& f) { return f.passband.first_nm; }), decimals(1)},
      {"passband_last_nm", of_filter([](const F& f) { return f.passband.last_nm; }), decimals(1)},
      {"passband_width_nm",
       of_filter([](const F& f) { return f.passband.last_nm - f.passband.first_nm; }), decimals(1)},
      {"cct_k", of_emitter([](const E& e) -> std::optional<double> {
         if (!e.cct) return std::nullopt;
         return e.cct->cct_k;
       }),
       decimals(0)},
      {"duv", of_emitter([](const E& e) -> std::optional<double> {
         if (!e.cct) return std::nullopt;
         return e.cct->duv;
       }),
       decimals(5)},
      {"centroid_nm", of_emitter([](const E& e) { return e.centroid_nm; }), decimals(2)},
      {"fwhm_nm", of_emitter([](const E& e) { return e.fwhm_nm; }), decimals(2)},
      {"ler_lm_per_w", of_emitter([](const E& e) { return e.ler_lm_per_w; }), decimals(1)},
      {"kb_w_per_lm", of_emitter([](const E& e) { return e.kb_w_per_lm; }),
       [](double v) { return spectrum_text::scientific(v, 3); }},
      {"eye_comfort_items_passed", of_emitter([](const E& e) -> std::optional<double> {
         if (!e.eye_comfort) return std::nullopt;
         return e.eye_comfort->passed_count;
       }),
       decimals(0)},
      {"covered_first_nm", [](const Row& row) { return row.covered_first_nm; }, shortest},
      {"covered_last_nm", [](const Row& row) { return row.covered_last_nm; }, shortest},
  };
  return columns;
}

// The datasheet figures of the emitters, when asked for: the α-opic figures (the equivalent
// daylight luminance only with a luminance), the blue-light shares and the distance from the
// reference white (its name in the text column white_reference between the two groups).
// ELR to 0.1 µW/lm and DER to 4 decimals as CIE S 026 quotes D65's 1.3262 mW/lm, EDL to
// 0.1 cd/m², shares to 0.01 %, Δu′v′ to 5 decimals like u′v′ and JNCD to 0.01 of a step.
template <class F>
std::function<std::optional<double>(const Row&)> of_datasheet(F f) {
  return [f](const Row& row) -> std::optional<double> {
    if (!row.emitter || !row.emitter->datasheet) return std::nullopt;
    return f(*row.emitter->datasheet);
  };
}

std::vector<Column> light_columns(bool with_luminance) {
  using D = DatasheetFigures;
  std::vector<Column> columns = {
      {"melanopic_elr_mw_per_lm", of_datasheet([](const D& d) -> std::optional<double> {
         if (!d.alpha_opic) return std::nullopt;
         return d.alpha_opic->melanopic_elr_mw_per_lm;
       }),
       decimals(4)},
      {"melanopic_der", of_datasheet([](const D& d) -> std::optional<double> {
         if (!d.alpha_opic) return std::nullopt;
         return d.alpha_opic->melanopic_der;
       }),
       decimals(4)}};
  if (with_luminance) {
    columns.push_back({"melanopic_edl_cd_m2",
                       of_datasheet([](const D& d) { return d.melanopic_edl_cd_m2; }),
                       decimals(1)});
  }
  columns.push_back({"blue_light_ratio_percent",
                     of_datasheet([](const D& d) -> std::optional<double> {
                       if (!d.blue_ratios) return std::nullopt;
                       return d.blue_ratios->blue_light_ratio_percent;
                     }),
                     decimals(2)});
  columns.push_back({"harmful_blue_share_percent",
                     of_datasheet([](const D& d) -> std::optional<double> {
                       if (!d.blue_ratios) return std::nullopt;
                       return d.blue_ratios->harmful_blue_share_percent;
                     }),
                     decimals(2)});
  return columns;
}

const std::vector<Column>& white_columns() {
  using D = DatasheetFigures;
  static const std::vector<Column> columns = {
      {"white_delta_uv", of_datasheet([](const D& d) { return d.from_reference.delta_uv; }),
       decimals(5)},
      {"white_jncd", of_datasheet([](const D& d) { return d.from_reference.jncd; }), decimals(2)}};
  return columns;
}

std::string white_reference_of(const Row& row) {
  if (!row.emitter || !row.emitter->datasheet) return {};
  return std::string(spectrum_display::reference_white(row.emitter->datasheet->reference).key);
}

// Beside an instrument export's emitters: the instrument's own figures as it wrote them, Lumora's
// illuminance, and whether the two agree within the tolerances of instrument.hpp. Only in a report
// that has such a row, so other reports keep their columns.
template <class F>
std::function<std::optional<double>(const Row&)> of_instrument(F f) {
  return [f](const Row& row) -> std::optional<double> {
    if (!row.instrument) return std::nullopt;
    return f(*row.instrument);
  };
}

const std::vector<Column>& instrument_columns() {
  using I = InstrumentComparison;
  static const std::vector<Column> columns = {
      {"instrument_x", of_instrument([](const I& i) { return i.instrument.x; }), shortest},
      {"instrument_y", of_instrument([](const I& i) { return i.instrument.y; }), shortest},
      {"instrument_u_prime", of_instrument([](const I& i) { return i.instrument.u_prime; }),
       shortest},
      {"instrument_v_prime", of_instrument([](const I& i) { return i.instrument.v_prime; }),
       shortest},
      {"instrument_cct_k", of_instrument([](const I& i) { return i.instrument.cct_k; }), shortest},
      {"instrument_duv", of_instrument([](const I& i) { return i.instrument.duv; }), shortest},
      {"illuminance_lx", of_instrument([](const I& i) { return i.illuminance_lx; }), decimals(1)},
      {"instrument_illuminance_lx",
       of_instrument([](const I& i) { return i.instrument.illuminance_lx; }), shortest},
  };
  return columns;
}

bool any_instrument(const BatchReport& report) {
  return std::ranges::any_of(report.rows,
                             [](const Row& row) { return row.instrument.has_value(); });
}

// "agrees", or "differs: x, cct_k" naming the figures beyond their tolerance.
std::string instrument_check(const Row& row) {
  if (!row.instrument) return {};
  if (row.instrument->disagreements.empty()) return "agrees";
  std::string out = "differs:";
  for (std::size_t i = 0; i < row.instrument->disagreements.size(); ++i) {
    out += (i == 0 ? " " : ", ") + row.instrument->disagreements[i].figure;
  }
  return out;
}

nlohmann::ordered_json json_number_or_null(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

std::string system_text(const std::error_code& error) {
  return spectrum_text::system_error_text(error);
}

}  // namespace

ReportTable report_table(const BatchReport& report) {
  ReportTable table;
  table.header = {"file", "sheet", "column", "class", "class_rule", "status", "reason"};
  for (const Column& column : number_columns()) table.header.emplace_back(column.name);
  const bool datasheet = report.datasheet.has_value();
  const std::vector<Column> light =
      datasheet ? light_columns(report.datasheet->luminance_cd_m2.has_value())
                : std::vector<Column>{};
  if (datasheet) {
    for (const Column& column : light) table.header.emplace_back(column.name);
    table.header.emplace_back("white_reference");
    for (const Column& column : white_columns()) table.header.emplace_back(column.name);
  }
  const bool instrument = any_instrument(report);
  if (instrument) {
    for (const Column& column : instrument_columns()) table.header.emplace_back(column.name);
    table.header.emplace_back("instrument_check");
  }
  table.header.emplace_back("eye_comfort");
  table.header.emplace_back("warnings");
  table.header.emplace_back("error");
  for (const Row& row : report.rows) {
    std::vector<ReportCell> cells;
    cells.push_back({row.file, false});
    cells.push_back({row.sheet, false});
    cells.push_back({row.column, false});
    cells.push_back({row.kind ? std::string(to_string(*row.kind)) : std::string(), false});
    cells.push_back({row.kind ? std::string(to_string(row.rule)) : std::string(), false});
    cells.push_back({status_of(row), false});
    cells.push_back({row.verdict ? joined_reasons(row.verdict->reasons) : std::string(), false});
    const auto add_numbers = [&cells, &row](const std::vector<Column>& columns) {
      for (const Column& column : columns) {
        const auto value = column.value(row);
        if (value && std::isfinite(*value)) {
          cells.push_back({column.form(*value), true});
        } else {
          cells.push_back({std::string(), false});
        }
      }
    };
    add_numbers(number_columns());
    if (datasheet) {
      add_numbers(light);
      cells.push_back({white_reference_of(row), false});
      add_numbers(white_columns());
    }
    if (instrument) {
      add_numbers(instrument_columns());
      cells.push_back({instrument_check(row), false});
    }
    std::string eye;
    if (row.emitter && row.emitter->eye_comfort) {
      eye = row.emitter->eye_comfort->passed ? "passed" : "failed";
    }
    cells.push_back({eye, false});
    cells.push_back({joined_reasons(row.warnings), false});
    cells.push_back({row.error, false});
    table.rows.push_back(std::move(cells));
  }
  return table;
}

std::string csv_report(const BatchReport& report) {
  const ReportTable table = report_table(report);
  std::string out;
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    if (i > 0) out += ',';
    out += spectrum_text::csv_cell(table.header[i]);
  }
  out += '\n';
  for (const auto& row : table.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      out += spectrum_text::csv_cell(row[i].text);
    }
    out += '\n';
  }
  return out;
}

std::string json_report(const BatchReport& report) {
  const bool instrument = any_instrument(report);
  const bool datasheet = report.datasheet.has_value();
  const std::vector<Column> light =
      datasheet ? light_columns(report.datasheet->luminance_cd_m2.has_value())
                : std::vector<Column>{};
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Row& row : report.rows) {
    nlohmann::ordered_json item;
    item["file"] = row.file;
    item["sheet"] = row.sheet;
    item["column"] = row.column;
    item["class"] = row.kind ? nlohmann::ordered_json(to_string(*row.kind)) : nullptr;
    item["class_rule"] = row.kind ? nlohmann::ordered_json(to_string(row.rule)) : nullptr;
    item["status"] = status_of(row);
    item["reasons"] = row.verdict ? row.verdict->reasons : std::vector<std::string>{};
    for (const Column& column : number_columns()) {
      item[column.name] = json_number_or_null(column.value(row));
    }
    if (datasheet) {
      for (const Column& column : light) item[column.name] = json_number_or_null(column.value(row));
      const std::string white = white_reference_of(row);
      item["white_reference"] =
          white.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(white);
      for (const Column& column : white_columns()) {
        item[column.name] = json_number_or_null(column.value(row));
      }
    }
    if (instrument) {
      for (const Column& column : instrument_columns()) {
        item[column.name] = json_number_or_null(column.value(row));
      }
      item["instrument_check"] = row.instrument ? nlohmann::ordered_json(instrument_check(row))
                                                : nlohmann::ordered_json(nullptr);
    }
    if (row.filter) {
      item["passband_open"] = {row.filter->passband.open_first, row.filter->passband.open_last};
    }
    if (row.emitter && row.emitter->eye_comfort) {
      const auto& eye = *row.emitter->eye_comfort;
      nlohmann::ordered_json items = nlohmann::ordered_json::array();
      for (const auto& check : eye.checks) {
        items.push_back({{"id", check.id},
                         {"title", check.title},
                         {"passed", check.passed},
                         {"summary", check.summary}});
      }
      item["eye_comfort"] = {{"passed", eye.passed}, {"items", items}};
    }
    item["warnings"] = row.warnings;
    item["error"] =
        row.error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row.error);
    rows.push_back(std::move(item));
  }
  std::size_t errors = 0;
  std::size_t failed = 0;
  for (const Row& row : report.rows) {
    errors += row.error.empty() ? 0 : 1;
    failed += row.verdict && !row.verdict->passed ? 1 : 0;
  }
  nlohmann::ordered_json document;
  document["api_version"] = "1.0";
  document["illuminant"] = {
      {"name", report.illuminant}, {"x", report.illuminant_xy.x}, {"y", report.illuminant_xy.y}};
  if (datasheet) {
    const auto& white = spectrum_display::reference_white(report.datasheet->white);
    document["white_reference"] = {
        {"name", std::string(white.key)}, {"x", white.xy.x}, {"y", white.xy.y}};
    document["luminance_cd_m2"] = json_number_or_null(report.datasheet->luminance_cd_m2);
  }
  document["summary"] = {{"rows", report.rows.size()}, {"errors", errors}, {"failed", failed}};
  document["warnings"] = report.warnings;
  document["rows"] = std::move(rows);
  return spectrum_text::write_json(document, spectrum_text::JsonStyle::Indented) + "\n";
}

std::expected<void, std::string> write_xlsx_report(const BatchReport& report,
                                                   const std::string& file_name,
                                                   std::size_t rows_per_sheet) {
  lxw_workbook* workbook = workbook_new(file_name.c_str());
  if (workbook == nullptr) {
    return std::unexpected(message(ReportFault{ReportWorkbookNotCreated{file_name}}));
  }
  // Every call is checked: the first that fails ends the report (the workbook is still closed, to
  // free it; the caller drops the file).
  lxw_error failed = LXW_NO_ERROR;
  const auto check = [&failed](lxw_error code) {
    if (failed == LXW_NO_ERROR) failed = code;
  };
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  const ReportTable table = report_table(report);
  // A sheet holds 1 048 576 rows: past them the rows go on on the next sheet, under the header.
  const std::size_t sheets =
      std::max<std::size_t>(1, (table.rows.size() + rows_per_sheet - 1) / rows_per_sheet);
  for (std::size_t s = 0; s < sheets && failed == LXW_NO_ERROR; ++s) {
    const std::string name = s == 0 ? "lumora-batch" : fmt::format("lumora-batch {}", s + 1);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    if (sheet == nullptr) {
      check(LXW_ERROR_MEMORY_MALLOC_FAILED);
      break;
    }
    for (std::size_t c = 0; c < table.header.size(); ++c) {
      check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.header[c].c_str(),
                                   bold));
    }
    const std::size_t first = s * rows_per_sheet;
    const std::size_t last = std::min(table.rows.size(), first + rows_per_sheet);
    for (std::size_t r = first; r < last && failed == LXW_NO_ERROR; ++r) {
      const auto row = static_cast<lxw_row_t>(r - first + 1);
      for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
        const ReportCell& cell = table.rows[r][c];
        const auto column = static_cast<lxw_col_t>(c);
        if (cell.text.empty()) continue;
        if (cell.number) {
          check(worksheet_write_number(sheet, row, column, std::strtod(cell.text.c_str(), nullptr),
                                       nullptr));
        } else {
          check(worksheet_write_string(sheet, row, column, cell.text.c_str(), nullptr));
        }
      }
    }
    worksheet_freeze_panes(sheet, 1, 0);  // returns nothing
    check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(last - first),
                               static_cast<lxw_col_t>(table.header.size() - 1)));
  }
  const lxw_error closed = workbook_close(workbook);
  if (failed == LXW_NO_ERROR) failed = closed;
  if (failed != LXW_NO_ERROR) {
    return std::unexpected(message(ReportFault{ReportWorkbookNotWritten{lxw_strerror(failed)}}));
  }
  return {};
}

std::expected<std::string, std::string> xlsx_report(const BatchReport& report,
                                                    std::size_t rows_per_sheet) {
  namespace fs = std::filesystem;
  // A private temporary file, read back.
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) return std::unexpected(message(ReportFault{NoTemporaryFolder{system_text(error)}}));
  std::random_device entropy;
  const fs::path temporary = folder / fmt::format("lumora-batch-{}-{}.xlsx", entropy(), entropy());
  const std::string temporary_name = temporary.string();
  const auto written = write_xlsx_report(report, temporary_name, rows_per_sheet);
  std::string bytes;
  if (written) {
    if (std::FILE* file = std::fopen(temporary_name.c_str(), "rb")) {
      char buffer[65536];
      std::size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
      std::fclose(file);
    }
  }
  fs::remove(temporary, error);
  if (!written) return std::unexpected(written.error());
  if (bytes.empty()) {
    return std::unexpected(message(ReportFault{ReportWorkbookNotReadBack{temporary_name}}));
  }
  return bytes;
}

}  // namespace spectrum_batch
