// Built without the desktop window (LUMORA_BUILD_GUI=OFF): only the JSON mode is available.

#include <iostream>

#include "app/window.hpp"

namespace lumora::app {

int run_window() {
  std::cerr << "Error: this build of lumora has no window; use --json\n";
  return 1;
}

}  // namespace lumora::app
