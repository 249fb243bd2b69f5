#include "cli.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/text_file.hpp"
#include "spectrum_lumora/api.hpp"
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
  std::string response = spectrum_lumora::run_json(request);
  // Only the indented success document holds this; the compact error document never does.
  const bool success = response.find("\"ok\": true") != std::string::npos;
  return {success, std::move(response), output_path};
}

void finish_cli(bool success, const std::string& text,
                const std::optional<std::string>& output_path) {
  if (output_path) {
    if (auto written = write_file_atomically(*output_path, text); !written) {
      write_to(stderr, "写入输出文件失败: " + written.error() + "\n");
      std::exit(1);
    }
  } else {
    write_to(stdout, text);
    write_to(stdout, "\n");
    std::fflush(stdout);
  }
  if (!success) std::exit(1);
}

std::string read_all_stdin() {
  std::string text;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace lumora
