#include "batch/batch_cli.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "spectrum_batch/batch.hpp"
#include "spectrum_batch/report.hpp"
#include "spectrum_display/white_tolerance.hpp"
#include "spectrum_files/file.hpp"
#include "spectrum_files/grid.hpp"
#include "spectrum_files/read.hpp"
#include "spectrum_files/spectrum_file.hpp"
#include "spectrum_files/workbook.hpp"
#include "spectrum_text/system_error.hpp"
#include "spectrum_text/utf8.hpp"
#include "spectrum_work/job.hpp"
#include "tool/files.hpp"
#include "tool/options.hpp"
#include "tool/process.hpp"
#include "tool/progress_bar.hpp"

#ifdef _WIN32
#include "tool/windows_text.hpp"
#endif

namespace lumora_batch {
namespace {

namespace fs = std::filesystem;
using spectrum_batch::BatchOptions;
using spectrum_batch::ClassMode;
using spectrum_batch::InputFile;

enum class ReportForm { csv, json, xlsx };

struct Output {
  std::string path;  // empty: standard output
  ReportForm form = ReportForm::csv;
};

struct Command {
  std::vector<std::string> inputs;
  std::vector<Output> outputs;
  std::optional<ReportForm> stdout_form;
  std::string illuminant = "D65";
  std::string limits_path;
  BatchOptions options;
  bool quiet = false;
};

void write_error(const std::string& text) {
  lumora::write_text(stderr, text);
  std::fflush(stderr);
}

using spectrum_files::path_from_utf8;
using spectrum_files::utf8_of;

std::optional<ReportForm> form_named(std::string_view name) {
  if (name == "csv") return ReportForm::csv;
  if (name == "json") return ReportForm::json;
  if (name == "xlsx") return ReportForm::xlsx;
  return std::nullopt;
}

std::optional<ReportForm> form_of_path(const std::string& path) {
  const std::string extension = path_from_utf8(path).extension().string();
  std::string lower;
  for (char c : extension) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.empty()) return std::nullopt;
  return form_named(lower.substr(1));
}

// Everything spectral a folder holds, in its subfolders too, by name order; hidden files and the
// lock files of office programs are left out.
bool readable_kind(const fs::path& path) {
  const std::string name = utf8_of(path.filename());
  if (name.starts_with(".") || name.starts_with("~$")) return false;
  const std::string text = utf8_of(path);
  return spectrum_files::workbook_format_of(text) ||
         spectrum_files::format_from_extension(text) != spectrum_files::FormatHint::automatic;
}

// ".NAME.tmp-N": what a write killed before its rename leaves beside its target.
bool is_left_temporary(const std::string& name) {
  const std::size_t mark = name.rfind(".tmp-");
  return name.starts_with(".") && mark != std::string::npos && mark > 1 && mark + 5 < name.size() &&
         std::ranges::all_of(name.substr(mark + 5), [](char c) { return c >= '0' && c <= '9'; });
}

// An input as the folders give it: a file to read, or a folder that could not be listed.
struct Found {
  std::string name;
  std::string folder_error;  // not empty: the folder's row, with the system's words
};

struct Expanded {
  std::vector<Found> inputs;
  std::vector<std::string> skipped;  // entries of the folders passed over, each with its reason
};

// Why an entry of a folder that is neither a file to read nor a folder to go into is passed over;
// nothing for one not worth naming (a file that is not spectral, hidden or an office lock file).
std::optional<std::string> why_skipped(const fs::directory_entry& entry) {
  std::error_code error;
  const fs::file_status target = entry.status(error);
  const fs::file_status own = entry.symlink_status(error);
  if (fs::is_symlink(own) && !fs::exists(target)) return "失效的符号链接 (broken link)";
  if (fs::is_directory(target)) {
    return "指向文件夹的符号链接，未跟随 (link to a folder, not followed)";
  }
  if (fs::is_fifo(target)) return "命名管道 (FIFO)";
  if (fs::is_socket(target)) return "套接字 (socket)";
  if (fs::is_block_file(target) || fs::is_character_file(target)) return "设备 (device)";
  if (fs::is_regular_file(target) && is_left_temporary(utf8_of(entry.path().filename()))) {
    return "中断的写入留下的临时文件 (temporary file of an interrupted write)";
  }
  return std::nullopt;
}

// A folder and its subfolders. One that cannot be listed is an error row of its own, as a file
// that cannot be read is, and the batch goes on.
void walk(const fs::path& folder, Expanded& out) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code kind_error;
    if (entry.is_directory(kind_error) && !entry.is_symlink(kind_error)) {
      walk(entry.path(), out);
    } else if (entry.is_regular_file(kind_error) && readable_kind(entry.path())) {
      out.inputs.push_back({utf8_of(entry.path()), {}});
    } else if (auto why = why_skipped(entry)) {
      out.skipped.push_back("跳过 " + spectrum_text::with_escaped_bytes(utf8_of(entry.path())) +
                            "：" + *why);
    }
  }
  if (error) out.inputs.push_back({utf8_of(folder), spectrum_text::system_error_text(error)});
}

// The inputs with each folder replaced by what it holds, in name order.
std::expected<Expanded, std::string> expand(const std::vector<std::string>& inputs) {
  Expanded out;
  for (const std::string& input : inputs) {
    const fs::path path = path_from_utf8(input);
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      out.inputs.push_back({input, {}});
      continue;
    }
    Expanded found;
    walk(path, found);
    if (found.inputs.empty()) {
      return std::unexpected("文件夹 " + input + " 中没有光谱文件（" +
                             ".csv .tsv .txt .dat .asc .xml .spdx .json .xlsx .xlsm .ods）");
    }
    std::ranges::sort(found.inputs, {}, &Found::name);
    std::ranges::sort(found.skipped);
    out.inputs.insert(out.inputs.end(), found.inputs.begin(), found.inputs.end());
    out.skipped.insert(out.skipped.end(), found.skipped.begin(), found.skipped.end());
  }
  return out;
}

// The file's bytes (FILE#COLUMN: the file's, and the column it names); anything larger than a
// spectral file may be is refused unread.
InputFile read_input(const std::string& name) {
  auto reference = spectrum_files::parse_spectrum_reference(name);
  InputFile file{reference.path, {}, {}, std::move(reference.column), std::move(reference.sheet)};
  auto bytes = spectrum_files::read_file_bytes(file.name);
  if (bytes) {
    file.bytes = std::move(*bytes);
  } else if (const auto* unreadable =
                 std::get_if<spectrum_files::FileUnreadable>(&bytes.error().fault)) {
    file.read_error = spectrum_text::system_error_text(unreadable->error);
  } else {
    file.read_error = spectrum_files::message({{}, std::move(bytes.error().fault), {}});
  }
  // Read: from here on the name is only shown, and every report shows a name that is not UTF-8
  // with its stray bytes as \xHH.
  file.name = spectrum_text::with_escaped_bytes(file.name);
  return file;
}

// The row of a folder that could not be listed.
InputFile unlisted_folder(const Found& found) {
  InputFile file;
  file.name = spectrum_text::with_escaped_bytes(found.name);
  file.read_error = found.folder_error;
  file.folder = true;
  return file;
}

constexpr lumora::OptionSpec batch_options[] = {
    {"--filters", false},   {"--emitters", false},       {"--eye-comfort", false},
    {"--quiet", false},     {"--illuminant", true},      {"--limits", true},
    {"--sheet", true},      {"--output", true},          {"--format", true},
    {"--threads", true},    {"--observer", true},        {"--strict-range", false},
    {"--datasheet", false}, {"--white-reference", true}, {"--luminance", true}};

// "D65、D50、DCI 或 9300K": the reference whites a datasheet measures from.
std::string reference_white_names(std::string_view last_joiner) {
  const auto& whites = spectrum_display::reference_whites();
  std::string out;
  for (std::size_t i = 0; i < whites.size(); ++i) {
    if (i > 0) out += i + 1 == whites.size() ? last_joiner : std::string_view("、");
    out += whites[i].key;
  }
  return out;
}

// A luminance in cd/m²: a finite number, not negative, the whole argument.
std::optional<double> luminance_of(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

std::expected<Command, std::string> parse(const std::vector<std::string>& arguments) {
  Command command;
  // Files are measured as an instrument measures them unless --observer says otherwise.
  command.options.observer = spectrum_colorimeter::Observer::cie1931_1nm;
  auto scanned = lumora::scan_arguments(arguments, batch_options);
  if (!scanned) return std::unexpected(scanned.error());
  for (const lumora::ScannedArgument& argument : *scanned) {
    const std::string& name = argument.name;
    if (name.empty()) {
      command.inputs.push_back(*argument.value);
    } else if (name == "--filters") {
      command.options.mode = ClassMode::filters;
    } else if (name == "--emitters") {
      command.options.mode = ClassMode::emitters;
    } else if (name == "--eye-comfort") {
      command.options.eye_comfort = true;
    } else if (name == "--quiet") {
      command.quiet = true;
    } else if (name == "--strict-range") {
      command.options.range = spectrum_files::RangeRule::strict;
    } else if (name == "--illuminant") {
      command.illuminant = *argument.value;
    } else if (name == "--limits") {
      command.limits_path = *argument.value;
    } else if (name == "--sheet") {
      command.options.sheets.push_back(*argument.value);
    } else if (name == "--output") {
      const std::string& path = *argument.value;
      const auto form = form_of_path(path);
      if (!form) {
        return std::unexpected("--output 文件须以 .csv、.json 或 .xlsx 结尾，实际 \"" + path +
                               "\" (--output takes a .csv, .json or .xlsx file)");
      }
      command.outputs.push_back({path, *form});
    } else if (name == "--format") {
      const auto form = form_named(*argument.value);
      if (!form || *form == ReportForm::xlsx) {
        return std::unexpected("--format 只接受 csv 或 json，实际 \"" + *argument.value +
                               "\" (--format takes csv or json; XLSX goes to an --output file)");
      }
      command.stdout_form = *form;
    } else if (name == "--observer") {
      const auto observer = spectrum_colorimeter::observer_by_key(*argument.value);
      if (!observer) {
        return std::unexpected(
            "--observer 只接受 cie1931_1nm、cie1964_10deg_1nm 或 product，实际 \"" +
            *argument.value + "\" (--observer takes cie1931_1nm, cie1964_10deg_1nm or product)");
      }
      command.options.observer = *observer;
    } else if (name == "--datasheet") {
      if (!command.options.datasheet) command.options.datasheet.emplace();
    } else if (name == "--white-reference") {
      const auto white = spectrum_display::reference_white_of(*argument.value);
      if (!white) {
        return std::unexpected("--white-reference 只接受 " + reference_white_names(" 或 ") +
                               "，实际 \"" + *argument.value + "\" (--white-reference takes " +
                               reference_white_names(" or ") + ")");
      }
      if (!command.options.datasheet) command.options.datasheet.emplace();
      command.options.datasheet->white = *white;
    } else if (name == "--luminance") {
      const auto luminance = luminance_of(*argument.value);
      if (!luminance) {
        return std::unexpected("--luminance 须为不小于 0 的有限数（cd/m²），实际 \"" +
                               *argument.value +
                               "\" (--luminance takes a finite luminance of 0 or more, cd/m²)");
      }
      if (!command.options.datasheet) command.options.datasheet.emplace();
      command.options.datasheet->luminance_cd_m2 = *luminance;
    } else if (name == "--threads") {
      auto threads = lumora::thread_option(*argument.value);
      if (!threads) return std::unexpected(threads.error());
      command.options.threads = *threads;
    }
  }
  if (command.inputs.empty()) {
    return std::unexpected(std::string("没有输入文件 (no input file)"));
  }
  if (command.outputs.empty() || command.stdout_form) {
    command.outputs.push_back({"", command.stdout_form.value_or(ReportForm::csv)});
  }
  return command;
}

std::expected<spectrum_batch::Illuminant, std::string> illuminant_named(
    const std::string& name, spectrum_colorimeter::Observer observer) {
  if (name == "D65" || name == "d65") return spectrum_batch::cie_d65();
  if (name == "A" || name == "a") return spectrum_batch::cie_a();
  if (name == "backlight") return spectrum_batch::default_backlight_white(observer);
  // FILE#COLUMN picks one column of a table (spectrum_files::read_spectrum_file).
  auto spectrum = spectrum_files::read_spectrum_file(name, spectrum_files::SpectrumKind::emitter,
                                                     {.reverse_decreasing = true});
  if (!spectrum) {
    const spectrum_files::FileError& error = spectrum.error();
    if (const auto* unreadable = std::get_if<spectrum_files::FileUnreadable>(&error.fault)) {
      return std::unexpected("光源 " + name + " 既不是 D65、A、backlight，也无法作为文件读取：" +
                             spectrum_text::system_error_text(unreadable->error));
    }
    return std::unexpected("光源文件无法使用：" + spectrum_files::message(error));
  }
  return spectrum_batch::Illuminant{name, spectrum->values};
}

}  // namespace

int run(const std::vector<std::string>& arguments) {
  if (std::ranges::find(arguments, "--help") != arguments.end() ||
      std::ranges::find(arguments, "-h") != arguments.end()) {
    if (auto written = lumora::write_and_flush(stdout, usage_text() + "\n"); !written) {
      write_error("lumora-batch: 写入标准输出失败：" + written.error() + "\n");
      return exit_usage;
    }
    return exit_ok;
  }
  if (std::ranges::find(arguments, "--version") != arguments.end()) {
    lumora::write_text(stdout, "lumora-batch " LUMORA_VERSION "\n");
    return exit_ok;
  }
  auto command = parse(arguments);
  if (!command) {
    write_error("lumora-batch: " + command.error() + "\n" + "用法见 lumora-batch --help\n");
    return exit_usage;
  }
  auto illuminant = illuminant_named(command->illuminant, command->options.observer);
  if (!illuminant) {
    write_error("lumora-batch: " + illuminant.error() + "\n");
    return exit_usage;
  }
  command->options.illuminant = std::move(*illuminant);
  if (!command->limits_path.empty()) {
    auto text = lumora::read_text_file(command->limits_path);
    if (!text) {
      write_error("lumora-batch: 无法读取限值文件 " + command->limits_path + "：" + text.error() +
                  "\n");
      return exit_usage;
    }
    auto limits = spectrum_batch::read_limits(*text);
    if (!limits) {
      write_error("lumora-batch: " + command->limits_path + "：" + limits.error() + "\n");
      return exit_usage;
    }
    command->options.limits = std::move(*limits);
  }
  auto expanded = expand(command->inputs);
  if (!expanded) {
    write_error("lumora-batch: " + expanded.error() + "\n");
    return exit_usage;
  }

  for (const Output& output : command->outputs) {
    for (const Found& found : expanded->inputs) {
      const std::string path = spectrum_files::parse_spectrum_reference(found.name).path;
      if (!output.path.empty() && lumora::same_file(output.path, path)) {
        write_error("lumora-batch: --output " + output.path + " 是输入文件 " + path +
                    "，不予覆盖 (the report would replace an input)\n");
        return exit_usage;
      }
    }
  }

  // Each file is read when its turn comes and dropped once its rows are made.
  const auto input = [&](std::size_t i) {
    const Found& found = expanded->inputs[i];
    return found.folder_error.empty() ? read_input(found.name) : unlisted_folder(found);
  };

  lumora::ProgressBar bar(stderr, !command->quiet && lumora::is_terminal(stderr), "光谱");
  spectrum_work::Progress progress;
  command->options.progress = &progress;
  spectrum_batch::BatchReport report = spectrum_work::run_watched(
      progress,
      [&](spectrum_work::Progress&) {
        return spectrum_batch::run_batch(expanded->inputs.size(), input, command->options);
      },
      [&](const spectrum_work::Progress& p) { bar.show(p); });
  bar.finish(progress);
  // What the folders held and the batch passed over comes first among its warnings.
  report.warnings.insert(report.warnings.begin(), expanded->skipped.begin(),
                         expanded->skipped.end());

  for (const Output& output : command->outputs) {
    std::string bytes;
    if (output.form == ReportForm::csv) {
      bytes = spectrum_batch::csv_report(report);
    } else if (output.form == ReportForm::json) {
      bytes = spectrum_batch::json_report(report);
    } else {
      // The workbook goes to a temporary beside its target, renamed into place as the other
      // reports are (and removed on a signal like them).
      auto file = lumora::GrowingFile::open(output.path);
      if (!file) {
        write_error("lumora-batch: 写入 " + output.path + " 失败：" + file.error() + "\n");
        return exit_usage;
      }
      if (auto workbook = spectrum_batch::write_xlsx_report(report, file->name_to_write());
          !workbook) {
        write_error("lumora-batch: " + workbook.error() + "\n");
        return exit_usage;
      }
      if (auto committed = file->commit(); !committed) {
        write_error("lumora-batch: 写入 " + output.path + " 失败：" + committed.error() + "\n");
        return exit_usage;
      }
      continue;
    }
    if (output.path.empty()) {
      if (auto written = lumora::write_and_flush(stdout, bytes); !written) {
        write_error("lumora-batch: 写入标准输出失败：" + written.error() + "\n");
        return exit_usage;
      }
      continue;
    }
    if (auto written = lumora::write_file_atomically(output.path, bytes); !written) {
      write_error("lumora-batch: 写入 " + output.path + " 失败：" + written.error() + "\n");
      return exit_usage;
    }
  }
  for (const std::string& warning : report.warnings) write_error("lumora-batch: " + warning + "\n");
  std::size_t errors = 0;
  std::size_t failed = 0;
  for (const auto& row : report.rows) {
    errors += row.error.empty() ? 0 : 1;
    failed += row.verdict && !row.verdict->passed ? 1 : 0;
  }
  if (errors > 0 || failed > 0) {
    write_error("lumora-batch: " + std::to_string(report.rows.size()) + " 行中 " +
                std::to_string(errors) + " 行出错，" + std::to_string(failed) + " 行未达限值\n");
    return exit_failed;
  }
  return exit_ok;
}

std::string usage_text() {
  return R"(用法:
  lumora-batch [选项] 文件或文件夹...
  lumora-batch --help | --version

读取光谱表格（CSV/TSV/文本、XLSX、ODS、JSON、TM-27 XML；文件夹含子文件夹），每个光谱一行，
输出报告。滤光片在光源下计算色度（xy、u′v′）、光通透过率、主波长与纯度、峰值与半峰通带；
发光谱（LED、背光白光）计算色度、CCT/Duv、峰值、质心、FWHM、LER、K_B。
文件#列名 或 文件#序号（序号从 0 起）只读表格中的这一列；工作簿写作 文件#列名（第一个有此列的
工作表）或 文件#工作表!列名。文件名中不是 UTF-8 的字节在报告中写作 \xHH（如 a\xFF.csv）。
选项:
  --filters | --emitters  把每一列都当作滤光片 / 发光谱（默认按名称自动判断，见 README）
  --illuminant 光源       D65（默认）、A、backlight（默认设计的背光白光）或光谱文件（多列表格
                          写作 文件#列名 或 文件#序号，序号从 0 起）
  --limits 文件           限值（JSON，按列名）：xy 或 uv 目标与容差、光通透过率下限、峰值范围
  --sheet 名称            只读工作簿中的这个工作表（可重复；默认全部）
  --eye-comfort           对发光谱做四项护眼判定
  --datasheet             发光谱的规格书指标：褪黑素（melanopic）DER 与 ELR（CIE S 026）、
                          蓝光比例（400–500 nm 占全部、415–455 nm 占 400–500 nm）、与参考白点的
                          Δu′v′ 及 JNCD（0.004 为 1 个）
  --white-reference 白点  Δu′v′ 的参考白点：D65（默认）、D50、DCI 或 9300K（含 --datasheet）
  --luminance 亮度        发光的亮度（cd/m²），另给出褪黑素等效日光亮度 EDL（含 --datasheet）；
                          光谱文件只有相对值或辐照度（仪器导出），分不出辐亮度，故 EDL 只按此
                          亮度计算
  --output 文件           把报告写入 .csv、.json 或 .xlsx 文件（原子替换；可重复）
  --format csv|json       标准输出的报告形式（未给 --output 时为 csv）
  --threads N             计算线程数（默认每个硬件线程一个）
  --observer 观察者        色度所用的配色函数：cie1931_1nm（默认，CIE 1 nm 表，与仪器一致）、
                          cie1964_10deg_1nm（10° 观察者）或 product（设计程序的 5 nm 表，
                          与 lumora 的数字逐位相同）
  --quiet                 不显示进度条（进度条只在标准错误是终端时显示）
  --strict-range          滤光片须覆盖 380–780 nm，否则该行出错（默认：两端按测量值延伸，
                          行中给出警告）
退出状态: 0 全部计算成功且符合限值；1 有文件、工作表或列出错，或有光谱未达限值；
          2 命令行错误、限值或光源无法使用，或报告无法写出。

Usage:
  lumora-batch [OPTIONS] FILE-OR-FOLDER...
  lumora-batch --help | --version

Reads spectral tables (CSV/TSV/text, XLSX, ODS, JSON, TM-27 XML; folders with their subfolders)
and writes one row per spectrum: filters under an illuminant (xy, u′v′, luminous transmittance,
dominant wavelength and purity, peak, passband at half the peak), emitters (xy, u′v′, CCT/Duv,
peak, centroid, FWHM, LER, K_B).
FILE#NAME or FILE#INDEX (counted from 0) reads that one column of a table; in a workbook,
FILE#NAME is the first sheet with that column, FILE#SHEET!NAME names the sheet. A byte of a file
name that is not UTF-8 is written as \xHH in the reports (a\xFF.csv).
Options:
  --filters | --emitters  take every column as a filter / an emitter (default: by name, README)
  --illuminant LIGHT      D65 (default), A, backlight (the default design's white) or a file
                          (one column of a table as FILE#NAME or FILE#INDEX, counted from 0)
  --limits FILE           limits (JSON, by column name): xy or uv target with tolerance, minimum
                          luminous transmittance, peak range
  --sheet NAME            read only this sheet of a workbook (repeatable; default: all)
  --eye-comfort           the four-item eye-comfort judgement of every emitter
  --datasheet             the datasheet figures of every emitter: melanopic DER and ELR (CIE S
                          026), the blue-light shares (400–500 nm in the whole, 415–455 nm in
                          400–500 nm), Δu′v′ and JNCDs (0.004 each) from a reference white
  --white-reference WHITE the reference white of Δu′v′: D65 (default), D50, DCI or 9300K
                          (implies --datasheet)
  --luminance CD_M2       the light's luminance, cd/m²: adds the melanopic equivalent daylight
                          luminance EDL (implies --datasheet); a spectral file holds relative
                          values or an irradiance (instrument exports), never a radiance the
                          batch could tell apart, so EDL comes from this luminance only
  --output FILE           write the report to a .csv, .json or .xlsx file (atomically; repeatable)
  --format csv|json       the report on standard output (csv when no --output is given)
  --threads N             threads to compute with (default: one per hardware thread)
  --observer OBSERVER     the colour-matching functions of every chromaticity: cie1931_1nm (default,
                          the CIE 1 nm table instruments use), cie1964_10deg_1nm (10° observer) or
                          product (the design program's 5 nm table: lumora's numbers to the bit)
  --quiet                 no progress bar (shown only when standard error is a terminal)
  --strict-range          a filter not covering 380–780 nm is an error row (default: its end
                          values are held out to the ends, with a warning in its row)
Exit status: 0 every spectrum measured and within its limits; 1 a file, sheet or column failed
or a limit was not met; 2 wrong command line, unusable limits or illuminant, or a report that
could not be written.)";
}

}  // namespace lumora_batch
