// The window program that `lumora` starts when it is not asked for --json (see
// main/window_launch.hpp).

#include "app/window.hpp"

int main() { return lumora::app::run_window(); }
