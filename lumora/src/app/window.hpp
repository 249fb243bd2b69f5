#pragma once

namespace lumora::app {

// Opens the main window and runs it until it is closed; returns the process exit status.
int run_window();

}  // namespace lumora::app
