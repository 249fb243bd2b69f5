#include "window_launch.hpp"

#if defined(_WIN32) && defined(LUMORA_HAS_WINDOW)

#include "app/window.hpp"

namespace lumora {

int open_window() { return app::run_window(); }

}  // namespace lumora

#elif defined(_WIN32)

#include <iostream>

namespace lumora {

int open_window() {
  std::cerr << "Error: this build of lumora has no window; use --json\n";
  return 1;
}

}  // namespace lumora

#else

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace lumora {
namespace {

// Where the window program may be, relative to the folder of this executable: beside it (the
// build tree) or where `cmake --install` puts it (LUMORA_WINDOW_RELATIVE_PATH, set by the build).
std::vector<std::filesystem::path> window_candidates(const std::filesystem::path& exe_dir) {
  return {exe_dir / "lumora-window", exe_dir / LUMORA_WINDOW_RELATIVE_PATH};
}

}  // namespace

int open_window() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "Error: cannot locate the lumora executable: " << error.message() << "\n";
    return 1;
  }
  for (const auto& candidate : window_candidates(exe.parent_path())) {
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    const std::string path = candidate.lexically_normal().string();
    // The window goes by the command's name, so its dialogs and desktop entry say "lumora".
    char name[] = "lumora";
    char* const argv[] = {name, nullptr};
    ::execv(path.c_str(), argv);
    std::cerr << "Error: cannot start the window (" << path << "): " << std::strerror(errno)
              << "\n";
    return 1;
  }
  std::cerr << "Error: this installation of lumora has no window (lumora-window not found); "
               "use --json\n";
  return 1;
}

}  // namespace lumora

#endif
