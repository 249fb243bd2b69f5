// lumora-batch: the batch colorimeter (batch_cli.hpp).

#include <string>
#include <vector>

#include "batch/batch_cli.hpp"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/windows_text.hpp"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Arguments as UTF-8 from the wide command line (the ANSI argv cannot hold every file name);
  // reports leave as bytes, line feeds unchanged; the console shows UTF-8.
  (void)argc;
  (void)argv;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(lumora::utf8_from_wide(wide[i]));
  LocalFree(wide);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#else
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
  return lumora_batch::run(arguments);
}
