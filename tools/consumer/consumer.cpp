// Runs one request through the installed library, as `lumora --json` would, and prints the answer;
// also calls run() directly to show the records are usable without JSON.
#include <iostream>
#include <string>

#include "spectrum_lumora/api.hpp"
#include "spectrum_lumora/pipeline.hpp"

int main(int argc, char** argv) {
  const std::string request = argc > 1 ? argv[1] : "{}";
  const auto report = spectrum_lumora::run(spectrum_lumora::StudioInput{});
  if (!report) return 2;
  std::cout << spectrum_lumora::run_json(request) << "\n";
  return 0;
}
