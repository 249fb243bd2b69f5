#pragma once
// Opening the window from the one `lumora` command.

namespace lumora {

// Replaces this process with the window. On Linux the window is its own program (lumora-window,
// beside this one in the build tree, in libexec/lumora when installed), so that the JSON mode,
// which scripts start thousands of times, never loads GTK, GLFW or the GL driver. Returns only
// when the window cannot be started, with the exit status to use after saying why on stderr.
// On Windows the window is linked in and runs in this process.
int open_window();

}  // namespace lumora
