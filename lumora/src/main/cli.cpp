#include "cli.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/text_file.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_lumora/summary.hpp"
#include "spectrum_text/utf8.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/windows_text.hpp"
#endif

namespace lumora {
namespace {

// Writes the bytes unchanged. A Windows console shows bytes in its own code page, which need not
// be UTF-8, so there the text goes to it as UTF-16 instead.
void write_to(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
  const int descriptor = _fileno(stream);
  if (descriptor >= 0) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) {
      std::fflush(stream);
      const std::wstring wide = wide_from_utf8(text);
      DWORD written = 0;
      WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

CliOutcome run_cli(std::span<const std::string> arguments,
                   const std::function<std::string()>& read_stdin) {
  std::optional<std::string> file_request;
  std::optional<std::string> inline_request;
  std::optional<std::string> output_path;
  spectrum_lumora::ReportForm form = spectrum_lumora::ReportForm::full;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_next = i + 1 < arguments.size();
    if (argument == "--input" && has_next) {
      // Read at this moment: a later --output does not receive a read failure.
      auto text = read_text_file(arguments[i + 1]);
      if (!text) return {false, "读取输入文件失败: " + text.error(), output_path};
      file_request = std::move(*text);
      ++i;
    } else if (argument == "--output" && has_next) {
      output_path = arguments[i + 1];
      ++i;
    } else if (argument == "--format" && has_next) {
      const std::string& name = arguments[++i];
      if (name == "report") {
        form = spectrum_lumora::ReportForm::full;
      } else if (name == "summary") {
        form = spectrum_lumora::ReportForm::summary;
      } else if (name == "csv") {
        form = spectrum_lumora::ReportForm::csv;
      } else {
        return {false,
                "lumora: --format 只接受 report、summary 或 csv，实际 \"" + name +
                    "\" (--format takes report, summary or csv)\n",
                std::nullopt, true};
      }
    } else if (!inline_request) {
      inline_request = argument;
    }
  }
  const std::string request = file_request     ? *file_request
                              : inline_request ? *inline_request
                                               : read_stdin();
  // A request that is not UTF-8 is named as such rather than as a JSON fault at its first
  // strange byte.
  if (const std::size_t bad = spectrum_text::first_invalid_utf8(request); bad != request.size()) {
    return {false, spectrum_lumora::error_json(spectrum_lumora::request_not_utf8(bad)),
            output_path};
  }
  auto answer = spectrum_lumora::run_request(request, form);
  return {answer.ok, std::move(answer.text), output_path};
}

void finish_cli(const CliOutcome& outcome) {
  if (outcome.usage_error) {
    write_to(stderr, outcome.text);
    std::exit(exit_usage);
  }
  const bool success = outcome.success;
  const std::string& text = outcome.text;
  const std::optional<std::string>& output_path = outcome.output_path;
  if (output_path) {
    if (auto written = write_file_atomically(*output_path, text); !written) {
      write_to(stderr, "写入输出文件失败: " + written.error() + "\n");
      std::exit(exit_failure);
    }
  } else {
    write_to(stdout, text);
    write_to(stdout, "\n");
    std::fflush(stdout);
  }
  if (!success) std::exit(exit_failure);
}

std::string usage_text() {
  return R"(用法:
  lumora                              打开设计窗口
  lumora --json [请求] [选项]         计算一个 JSON 请求并输出结果（不打开窗口）
  lumora --help | --version

请求: 命令行上 --json 之后的第一个参数；或 --input 文件；否则读取标准输入。
选项:
  --input 文件     从文件读取请求
  --output 文件    把结果写入文件（原子替换），而不是标准输出
  --format 形式    report（完整报告，默认）、summary（一行 JSON 关键数据）、csv（表头与一行数据）
退出状态: 0 成功；1 请求失败（输出错误文档）或结果无法写出；2 命令行用法错误。

Usage:
  lumora                              open the design window
  lumora --json [REQUEST] [OPTIONS]   compute one JSON request and print the answer (no window)
  lumora --help | --version

The request is the first argument after --json, else the --input file, else standard input.
Options:
  --input FILE     read the request from FILE
  --output FILE    write the answer to FILE (replaced atomically) instead of standard output
  --format FORM    report (the full report, default), summary (key figures as one JSON line),
                   csv (a header and one row of key figures)
Exit status: 0 success; 1 the request failed (an error document is printed) or the answer could
not be written; 2 the command line is wrong.
Request fields, examples and every figure: see README.md.)";
}

std::string version_text() { return "lumora " LUMORA_VERSION; }

std::string read_all_stdin() {
  std::string text;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace lumora
