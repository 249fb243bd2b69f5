#include "tool/process.hpp"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "tool/windows_text.hpp"
#else
#include <unistd.h>
#endif

namespace lumora {

#ifdef _WIN32
std::vector<std::string> process_arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

namespace {
bool has_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

void set_up_standard_streams() {
  const bool has_input = has_handle(STD_INPUT_HANDLE);
  bool has_output = has_handle(STD_OUTPUT_HANDLE);
  bool has_error = has_handle(STD_ERROR_HANDLE);
  // Fails harmlessly for a console program, which has its console already.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!has_output) has_output = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (!has_error) has_error = std::freopen("CONOUT$", "w", stderr) != nullptr;
  }
  if (has_input) _setmode(_fileno(stdin), _O_BINARY);
  if (has_output) _setmode(_fileno(stdout), _O_BINARY);
  if (has_error) _setmode(_fileno(stderr), _O_BINARY);
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool write_text(std::FILE* stream, std::string_view text) {
  const int descriptor = _fileno(stream);
  if (descriptor >= 0) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) {
      std::fflush(stream);
      const std::wstring wide = wide_from_utf8(text);
      DWORD written = 0;
      return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
    }
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}
#else
std::vector<std::string> process_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void set_up_standard_streams() {}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool write_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}
#endif

}  // namespace lumora
