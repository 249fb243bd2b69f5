// Process entry: "--json" selects the command-line mode, anything else opens the window.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "explore_cli.hpp"
#include "window_launch.hpp"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/windows_text.hpp"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The arguments as UTF-8. The C runtime's argv is in the ANSI code page, which cannot hold every
// file name; the wide command line can.
std::vector<std::string> process_arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(lumora::utf8_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool has_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A GUI-subsystem program has no console; borrow the caller's so the streams reach it. Streams
// the caller redirected keep their files or pipes; the others are opened on the console, which
// the C runtime does not do by itself after start-up. All three carry bytes unchanged: the
// report's line feeds must not become CR LF, nor a request's CR LF be shortened.
void attach_standard_streams() {
  const bool has_input = has_handle(STD_INPUT_HANDLE);
  bool has_output = has_handle(STD_OUTPUT_HANDLE);
  bool has_error = has_handle(STD_ERROR_HANDLE);
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!has_output) has_output = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (!has_error) has_error = std::freopen("CONOUT$", "w", stderr) != nullptr;
  }
  if (has_input) _setmode(_fileno(stdin), _O_BINARY);
  if (has_output) _setmode(_fileno(stdout), _O_BINARY);
  if (has_error) _setmode(_fileno(stderr), _O_BINARY);
}
#else
std::vector<std::string> process_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}
#endif

// Ctrl-C during an exploration: the work stops at the next design and what is finished is kept.
spectrum_work::Progress exploration;
void stop_exploration(int) { exploration.cancel = true; }

bool standard_error_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = process_arguments(argc, argv);
  const auto has = [&](std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
  };
  // Asked for help or the version, the program answers and opens nothing, with or without --json.
  if (has("--help") || has("-h") || has("--version")) {
#ifdef _WIN32
    attach_standard_streams();
#endif
    const std::string text = has("--version") && !has("--help") && !has("-h")
                                 ? lumora::version_text()
                                 : lumora::usage_text();
    lumora::finish_cli({true, text, std::nullopt});
    return lumora::exit_success;
  }
  if (!arguments.empty() && lumora::is_explore_command(arguments.front())) {
#ifdef _WIN32
    attach_standard_streams();
#endif
    std::signal(SIGINT, stop_exploration);
    return lumora::run_explore(arguments, lumora::read_all_stdin, stdout, stderr,
                               standard_error_is_terminal(), exploration);
  }
  const auto json_flag = std::find(arguments.begin(), arguments.end(), "--json");
  if (json_flag == arguments.end()) return lumora::open_window();

#ifdef _WIN32
  attach_standard_streams();
#endif
  const std::vector<std::string> rest(json_flag + 1, arguments.end());
  const lumora::CliOutcome outcome = lumora::run_cli(rest, lumora::read_all_stdin);
  lumora::finish_cli(outcome);
  return lumora::exit_success;
}
