#include "spectrum_batch/batch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "spectrum_batch/error.hpp"
#include "spectrum_colorimeter/error.hpp"
#include "spectrum_files/grid.hpp"
#include "spectrum_files/read.hpp"
#include "spectrum_files/spectrum_file.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_work/parallel.hpp"

namespace spectrum_batch {
namespace {

using spectrum_files::SpectralTable;

// One table of a file: a sheet, a JSON list element, or the file itself.
struct Source {
  std::string sheet;
  std::expected<SpectralTable, std::string> table;
  std::vector<std::string> warnings;
};

struct FileSources {
  std::string error;  // the file as a whole
  std::vector<Source> sources;
};

spectrum_files::ReadOptions read_options(spectrum_files::FormatHint format) {
  spectrum_files::ReadOptions options;
  options.format = format;
  options.reverse_decreasing = true;
  return options;
}

std::string text_of(spectrum_files::FileFault fault) {
  return spectrum_files::message(spectrum_files::FileError{{}, std::move(fault), {}});
}

FileSources read_workbook_file(const InputFile& file, const BatchOptions& options) {
  FileSources out;
  std::vector<std::string> wanted = options.sheets;
  if (!file.sheet.empty()) wanted = {file.sheet};
  auto sheets = spectrum_files::read_workbook_tables(file.name, file.bytes, wanted, true);
  if (!sheets) {
    out.error = text_of(std::move(sheets.error()));
    return out;
  }
  for (auto& sheet : *sheets) {
    Source source{sheet.name, std::unexpected(std::string()), {}};
    if (sheet.formulas_without_value > 0) {
      source.warnings.push_back(spectrum_files::message(spectrum_files::Note{
          spectrum_files::FormulasWithoutValue{sheet.formulas_without_value}}));
    }
    if (sheet.table) {
      source.table = std::move(*sheet.table);
    } else {
      source.table = std::unexpected(text_of(std::move(sheet.table.error())));
    }
    out.sources.push_back(std::move(source));
  }
  return out;
}

FileSources read_all_columns(const InputFile& file, const BatchOptions& options) {
  FileSources out;
  if (!file.read_error.empty()) {
    out.error = message(RowFault{InputUnreadable{file.read_error, file.folder}});
    return out;
  }
  if (spectrum_files::is_workbook(file.name, file.bytes)) return read_workbook_file(file, options);
  auto tables = spectrum_files::read_spectral_tables(
      file.bytes, read_options(spectrum_files::format_from_extension(file.name)));
  if (!tables) {
    out.error = spectrum_files::message(tables.error());
    return out;
  }
  const bool list =
      tables->size() > 1 || (file.bytes.find_first_not_of(" \t\r\n") != std::string::npos &&
                             file.bytes[file.bytes.find_first_not_of(" \t\r\n")] == '[');
  for (std::size_t i = 0; i < tables->size(); ++i) {
    auto& table = (*tables)[i];
    Source source{
        list ? fmt::format("[{}]", i) : std::string(), std::unexpected(std::string()), {}};
    if (table) {
      source.table = std::move(*table);
    } else {
      source.table = std::unexpected(spectrum_files::message(table.error()));
    }
    out.sources.push_back(std::move(source));
  }
  return out;
}

// The file's tables, or for FILE#COLUMN the one table that holds the column with that column
// alone, so that its row is the row it would have in a file of its own.
FileSources read_file(const InputFile& file, const BatchOptions& options) {
  FileSources out = read_all_columns(file, options);
  if (std::holds_alternative<std::monostate>(file.column) || !out.error.empty()) return out;
  std::vector<spectrum_files::NamedTable> tables;
  std::vector<std::size_t> sources;
  for (std::size_t s = 0; s < out.sources.size(); ++s) {
    if (!out.sources[s].table) continue;
    tables.push_back({out.sources[s].sheet, &*out.sources[s].table});
    sources.push_back(s);
  }
  // Nothing readable: the sources' own errors say why.
  if (tables.empty()) return out;
  const auto place = spectrum_files::locate_column(tables, file.column);
  if (!place) {
    out.error = text_of(place.error());
    out.sources.clear();
    return out;
  }
  Source chosen = std::move(out.sources[sources[place->table]]);
  auto& columns = chosen.table->columns;
  columns = {std::move(columns[place->column])};
  out.sources = {};
  out.sources.push_back(std::move(chosen));
  return out;
}

// ---- Classing

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool names_filter(std::string_view name) {
  const std::string text = lower(name);
  for (std::string_view word : {"transmi", "filter", "%", "透过", "透射", "滤光", "彩膜", "色阻"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  for (std::size_t at = text.find("cf"); at != std::string::npos; at = text.find("cf", at + 1)) {
    if (at == 0 || !is_letter(text[at - 1])) return true;
  }
  // "T", "T(%)", "T [%]", "T%": transmission's usual symbol.
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (rest == "t") return true;
  if (rest.size() > 1 && rest.front() == 't') {
    const char next = rest[1];
    if (next == '(' || next == '[' || next == '%' || next == ' ') {
      std::string_view after = rest.substr(1);
      while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
      if (after.empty() || after.front() == '(' || after.front() == '[' || after.front() == '%') {
        return true;
      }
    }
  }
  return false;
}

std::string_view base_name(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::pair<SpectrumClass, ClassRule> classify(const SpectralTable& table,
                                             const spectrum_files::ValueColumn& column,
                                             std::string_view sheet, std::string_view file,
                                             ClassMode mode) {
  if (mode == ClassMode::filters) return {SpectrumClass::filter, ClassRule::option};
  if (mode == ClassMode::emitters) return {SpectrumClass::emitter, ClassRule::option};
  if (table.format == spectrum_files::FileFormat::tm27_xml && !table.quantity.empty()) {
    const std::string quantity = lower(table.quantity);
    const bool filter = quantity.find("transmi") != std::string::npos ||
                        quantity.find("reflect") != std::string::npos;
    return {filter ? SpectrumClass::filter : SpectrumClass::emitter, ClassRule::quantity};
  }
  if (names_filter(column.name) || names_filter(column.unit)) {
    return {SpectrumClass::filter, ClassRule::column_name};
  }
  if (!sheet.empty() && names_filter(sheet)) return {SpectrumClass::filter, ClassRule::sheet_name};
  if (names_filter(base_name(file))) return {SpectrumClass::filter, ClassRule::file_name};
  return {SpectrumClass::emitter, ClassRule::fallback};
}

// ---- One column

struct Job {
  std::size_t file = 0;
  std::size_t source = 0;
  std::size_t column = 0;
};

Row measure(const InputFile& file, const Source& source, std::size_t column_index,
            const BatchOptions& options, const std::vector<std::string>& gaps) {
  const SpectralTable& table = *source.table;
  const auto& column = table.columns[column_index];
  Row row;
  row.file = file.name;
  row.sheet = source.sheet;
  row.column = column.name;
  row.covered_first_nm = table.wavelengths_nm.front();
  row.covered_last_nm = table.wavelengths_nm.back();
  row.warnings = source.warnings;
  const auto [kind, rule] = classify(table, column, source.sheet, file.name, options.mode);
  row.kind = kind;
  row.rule = rule;
  const auto grid_kind = kind == SpectrumClass::filter ? spectrum_files::SpectrumKind::transmission
                                                       : spectrum_files::SpectrumKind::emitter;
  auto spectrum = spectrum_files::to_standard_grid(table, column_index, grid_kind, options.range);
  if (!spectrum) {
    row.error = spectrum_files::message(spectrum.error());
    return row;
  }
  // A workbook column may cover fewer rows than its sheet.
  row.covered_first_nm = spectrum->source_first_nm;
  row.covered_last_nm = spectrum->source_last_nm;
  for (const auto& note : spectrum->warnings) row.warnings.push_back(spectrum_files::message(note));
  if (!table.evenly_spread) row.warnings.insert(row.warnings.end(), gaps.begin(), gaps.end());
  const Limit* limit = options.limits ? options.limits->find(column.name) : nullptr;
  if (kind == SpectrumClass::filter) {
    auto figures = filter_figures(spectrum->values, options.illuminant, options.observer);
    if (!figures) {
      row.error = figures.error();
      return row;
    }
    if (figures->outside_0_1) {
      row.warnings.push_back(spectrum_colorimeter::filter_range_warning(column.name));
    }
    if (limit) row.verdict = judge_filter(*limit, *figures);
    row.filter = std::move(*figures);
  } else {
    auto figures =
        emitter_figures(spectrum->values, options.eye_comfort, options.observer, options.datasheet);
    if (!figures) {
      row.error = figures.error();
      return row;
    }
    if (const auto& datasheet = figures->datasheet;
        datasheet && (!datasheet->alpha_opic || !datasheet->blue_ratios)) {
      row.warnings.push_back(message(
          BatchNote{DatasheetFigureMissing{!datasheet->alpha_opic, !datasheet->blue_ratios}}));
    }
    if (limit) row.verdict = judge_emitter(*limit, *figures);
    if (const auto theirs = spectrum_files::instrument_figures(table.metadata); theirs.any()) {
      auto comparison =
          compare_with_instrument(theirs, *figures, spectrum->values, options.observer);
      if (!comparison.disagreements.empty()) {
        row.warnings.push_back(message(BatchNote{InstrumentDisagrees{comparison.disagreements}}));
      }
      row.instrument = std::move(comparison);
    }
    row.emitter = std::move(*figures);
  }
  return row;
}

}  // namespace

bool BatchReport::any_error() const {
  return std::ranges::any_of(rows, [](const Row& row) { return !row.error.empty(); });
}

bool BatchReport::any_limit_failed() const {
  return std::ranges::any_of(rows,
                             [](const Row& row) { return row.verdict && !row.verdict->passed; });
}

std::string_view to_string(SpectrumClass kind) {
  return kind == SpectrumClass::filter ? "filter" : "emitter";
}

std::string_view to_string(ClassRule rule) {
  switch (rule) {
    case ClassRule::option:
      return "option";
    case ClassRule::quantity:
      return "quantity";
    case ClassRule::column_name:
      return "column_name";
    case ClassRule::sheet_name:
      return "sheet_name";
    case ClassRule::file_name:
      return "file_name";
    case ClassRule::fallback:
      break;
  }
  return "fallback";
}

std::vector<std::string> wavelength_gaps(std::span<const double> wavelengths_nm,
                                         std::size_t max_reported) {
  std::vector<std::string> out;
  if (wavelengths_nm.size() < 3) return out;
  std::vector<double> steps;
  steps.reserve(wavelengths_nm.size() - 1);
  for (std::size_t i = 1; i < wavelengths_nm.size(); ++i) {
    steps.push_back(wavelengths_nm[i] - wavelengths_nm[i - 1]);
  }
  std::vector<double> sorted = steps;
  std::ranges::nth_element(sorted, sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2));
  const double usual = sorted[sorted.size() / 2];
  std::size_t found = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double from = wavelengths_nm[i];
    const double to = wavelengths_nm[i + 1];
    // Only what lies on the grid matters.
    if (to <= spectrum_grid::first_nm || from >= spectrum_grid::last_nm) continue;
    if (!(steps[i] > 2 * usual)) continue;
    ++found;
    if (found <= max_reported) {
      out.push_back(message(BatchNote{WavelengthGap{from, to, steps[i], usual}}));
    }
  }
  if (found > max_reported) {
    out.push_back(message(BatchNote{MoreWavelengthGaps{found - max_reported}}));
  }
  return out;
}

namespace {

// The rows of one group of files, in input order: the files are read side by side, then every
// column of them is a job; errors of whole files and tables take their row at once.
void measure_group(std::span<const InputFile> files, const BatchOptions& options, unsigned threads,
                   std::vector<Row>& rows) {
  std::vector<FileSources> read(files.size());
  spectrum_work::parallel_for(files.size(), threads,
                              [&](std::size_t i) { read[i] = read_file(files[i], options); });
  std::vector<Job> jobs;
  std::vector<std::size_t> job_rows;
  std::vector<std::vector<std::vector<std::string>>> gaps(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!read[f].error.empty()) {
      Row row;
      row.file = files[f].name;
      row.error = read[f].error;
      rows.push_back(std::move(row));
      continue;
    }
    gaps[f].resize(read[f].sources.size());
    for (std::size_t s = 0; s < read[f].sources.size(); ++s) {
      const Source& source = read[f].sources[s];
      if (!source.table) {
        Row row;
        row.file = files[f].name;
        row.sheet = source.sheet;
        row.warnings = source.warnings;
        row.error = source.table.error();
        rows.push_back(std::move(row));
        continue;
      }
      gaps[f][s] = wavelength_gaps(source.table->wavelengths_nm);
      for (std::size_t c = 0; c < source.table->columns.size(); ++c) {
        jobs.push_back(Job{f, s, c});
        job_rows.push_back(rows.size());
        rows.emplace_back();
      }
    }
  }
  spectrum_work::parallel_for(jobs.size(), threads, [&](std::size_t j) {
    if (options.progress != nullptr && options.progress->cancelled()) return;
    const Job& job = jobs[j];
    rows[job_rows[j]] = measure(files[job.file], read[job.file].sources[job.source], job.column,
                                options, gaps[job.file][job.source]);
  });
}

}  // namespace

BatchReport run_batch(std::span<const InputFile> files, const BatchOptions& options) {
  return run_batch(
      files.size(), [&](std::size_t i) { return files[i]; }, options);
}

BatchReport run_batch(std::size_t file_count, const std::function<InputFile(std::size_t)>& read,
                      const BatchOptions& options) {
  const unsigned threads = spectrum_work::thread_count(options.threads);
  if (options.progress != nullptr) options.progress->start(file_count);
  std::vector<Row> rows;
  std::vector<InputFile> group;
  std::size_t group_bytes = 0;
  for (std::size_t f = 0; f < file_count; ++f) {
    if (options.progress != nullptr && options.progress->cancelled()) break;
    group.push_back(read(f));
    group_bytes += group.back().bytes.size();
    // A group is measured once its files hold max_group_bytes or it has max_group_files files:
    // work enough for the threads to share, and no more of the inputs held at once.
    if (group_bytes >= max_group_bytes || group.size() >= max_group_files || f + 1 == file_count) {
      measure_group(group, options, threads, rows);
      if (options.progress != nullptr) options.progress->done += group.size();
      group.clear();
      group_bytes = 0;
    }
  }

  BatchReport report;
  report.illuminant = options.illuminant.name;
  report.datasheet = options.datasheet;
  report.illuminant_xy =
      spectrum_colorimeter::chromaticity(
          spectrum_colorimeter::compute_xyz(options.illuminant.values, options.observer))
          .value_or(Xy{});
  report.rows = std::move(rows);
  if (options.limits) {
    for (const auto& [name, limit] : options.limits->by_name) {
      const bool used = std::ranges::any_of(
          report.rows, [&](const Row& row) { return row.error.empty() && row.column == name; });
      if (!used) report.warnings.push_back(message(BatchNote{LimitWithoutColumn{name}}));
    }
  }
  return report;
}

}  // namespace spectrum_batch
