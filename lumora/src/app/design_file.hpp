#pragma once
// Design files: the window's inputs written as the command line's request document, so a design
// saved here runs the same with `lumora --json --input design.json`, and read back from one.
// The last design is also kept in the user's configuration folder between runs.

#include <filesystem>
#include <optional>
#include <string>

#include "app/state.hpp"

namespace lumora::app {

// Proposed name in the save dialog.
inline constexpr const char* design_default_file_name = "design.json";

// Takes the request as the design (as window_design holds it) and dates the change `now`.
void apply_design(LumoraApp& app, const spectrum_lumora::StudioInput& input, Clock::time_point now);

// Writes request_json(design) through a temporary file; says so in the status line.
void save_design_to(LumoraApp& app, const std::string& path);
// Reads a request document; a file that cannot be read or is not a request leaves every input
// as it was and says why in the status line. True when the design was taken.
bool open_design_from(LumoraApp& app, const std::string& path, Clock::time_point now);

// The same through the file dialogs.
void save_design(LumoraApp& app);
void open_design(LumoraApp& app);

// Where the last design is kept: %APPDATA%\lumora on Windows; elsewhere $XDG_CONFIG_HOME/lumora,
// else ~/.config/lumora. None when the environment names no such place.
std::optional<std::filesystem::path> config_folder();
inline constexpr const char* last_design_file_name = "last_design.json";

// Takes the design kept in `folder`, if there is one. A file that is not a request is renamed
// aside (".damaged") and the status line says so; nothing else changes.
void restore_last_design(LumoraApp& app, const std::filesystem::path& folder,
                         Clock::time_point now);
// Keeps the current design in `folder`, creating it; false when that failed.
bool keep_last_design(const LumoraApp& app, const std::filesystem::path& folder);

}  // namespace lumora::app
