#include "app/design_file.hpp"

#include <cstdlib>
#include <system_error>

#include "app/file_dialog.hpp"
#include "tool/files.hpp"
#include "spectrum_lumora/api.hpp"

namespace lumora::app {
namespace {

// Paths travel as UTF-8 text, as the file functions of the platform layer take them.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

void apply_design(LumoraApp& app, const spectrum_lumora::StudioInput& input,
                  Clock::time_point now) {
  app.design = window_design(input);
  app.range_note.reset();
  app.pending_since = now;
}

void save_design_to(LumoraApp& app, const std::string& path) {
  const std::string text = spectrum_lumora::request_json(app.design);
  if (auto written = write_file_atomically(path, text); !written) {
    app.status_message = "设计保存失败：" + written.error();
    return;
  }
  app.status_message = "已保存设计：" + path;
}

bool open_design_from(LumoraApp& app, const std::string& path, Clock::time_point now) {
  const auto text = read_text_file(path);
  if (!text) {
    app.status_message = "无法打开设计（" + path + "）：" + text.error();
    return false;
  }
  const auto input = spectrum_lumora::parse_studio_input(*text);
  if (!input) {
    app.status_message = "不是有效的设计文件（" + path + "）：" + input.error();
    return false;
  }
  apply_design(app, *input, now);
  app.status_message = "已打开设计：" + path;
  return true;
}

void save_design(LumoraApp& app) {
  if (auto path = save_file_dialog("JSON", "json", design_default_file_name)) {
    save_design_to(app, *path);
  }
}

void open_design(LumoraApp& app) {
  if (auto path = open_file_dialog("打开设计", "JSON", "json")) {
    // The dialog blocked the frame; date the change from when it closed.
    open_design_from(app, *path, Clock::now());
  }
}

std::optional<std::filesystem::path> config_folder() {
#ifdef _WIN32
  if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata != nullptr && *appdata != L'\0') {
    return std::filesystem::path(appdata) / "lumora";
  }
  return std::nullopt;
#else
  // A relative XDG_CONFIG_HOME is invalid and ignored (XDG Base Directory Specification 0.8).
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "lumora";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".config" / "lumora";
  }
  return std::nullopt;
#endif
}

void restore_last_design(LumoraApp& app, const std::filesystem::path& folder,
                         Clock::time_point now) {
  const std::filesystem::path file = folder / last_design_file_name;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  const auto text = read_text_file(utf8(file));
  std::string why;
  if (!text) {
    why = text.error();
  } else if (const auto input = spectrum_lumora::parse_studio_input(*text); !input) {
    why = input.error();
  } else {
    apply_design(app, *input, now);
    return;
  }
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::filesystem::rename(file, aside, error);
  app.status_message =
      "上次的设计已损坏，未载入（" + why + "）" +
      (error ? "；无法移开：" + error.message() : "；已改名为 " + utf8(aside.filename()));
}

bool keep_last_design(const LumoraApp& app, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  const std::string text = spectrum_lumora::request_json(app.design);
  return write_file_atomically(utf8(folder / last_design_file_name), text).has_value();
}

}  // namespace lumora::app
