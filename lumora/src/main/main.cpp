// Process entry: "--json" selects the command-line mode, anything else opens the window.

#include <algorithm>
#include <string>
#include <vector>

#include "app/window.hpp"
#include "cli.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const auto json_flag = std::find(arguments.begin(), arguments.end(), "--json");
  if (json_flag == arguments.end()) return lumora::app::run_window();

#ifdef _WIN32
  // A GUI-subsystem program has no console; borrow the caller's so the streams reach it.
  AttachConsole(ATTACH_PARENT_PROCESS);
#endif
  const std::vector<std::string> rest(json_flag + 1, arguments.end());
  const lumora::CliOutcome outcome = lumora::run_cli(rest, lumora::read_all_stdin);
  lumora::finish_cli(outcome.success, outcome.text, outcome.output_path);
  return 0;
}
