// Design files: saved as the request document and opened back into the window's inputs, a bad
// file refused without a change, and the last design kept in the configuration folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/design_file.hpp"
#include "spectrum_lumora/api.hpp"

namespace lumora::app {
namespace {

using namespace std::chrono_literals;

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every input away from its default.
LumoraApp edited_design() {
  LumoraApp app;
  spectrum_lumora::StudioInput& design = app.design;
  design.blue_peak_nm = 451.25;
  design.green_peak_nm = 527.5;
  design.current_ma = 35.0;
  design.green_current_ma = 12.5;
  design.mode = spectrum_lumora::ManualMode{{0.5, 2.0, 1.25}};
  design.target = {0.2801, 0.2702, 0.0125};
  design.overrides.cf_g = std::vector<double>(401, 0.05);
  design.panel = spectrum_lumora::PanelOptions{450.0, std::vector<double>(401, 0.3)};
  return app;
}

class DesignFile : public ::testing::Test {
 protected:
  const Clock::time_point t = Clock::time_point{} + 100s;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumora_design_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
};

// A design without the green current (every file written before it had one) follows the blue
// current, and saves back without one; a design with it keeps it.
TEST_F(DesignFile, TheGreenCurrentIsItsOwnOnlyWhenTheFileGivesIt) {
  struct Case {
    const char* text;
    bool follows;
    double green_ma;
  };
  for (const Case& c : {Case{R"({"current_ma": 30})", true, 30.0},
                        Case{R"({"current_ma": 30, "green_current_ma": 12.5})", false, 12.5},
                        Case{R"({"green_current_ma": 40})", false, 40.0}}) {
    LumoraApp app;
    // Every case must set it.
    app.design.green_current_ma = c.follows ? std::optional<double>(7.0) : std::nullopt;
    ASSERT_TRUE(open_design_from(app, file("design.json", c.text), t)) << c.text;
    const auto& input = app.design;
    EXPECT_EQ(input.green_current_ma.has_value(), !c.follows) << c.text;
    // The pipeline sees the same currents either way.
    EXPECT_EQ(input.green_current_ma.value_or(*input.current_ma), c.green_ma) << c.text;
  }
}

TEST_F(DesignFile, ASavedDesignOpensToTheSameRequestInBothModes) {
  for (const bool manual : {true, false}) {
    LumoraApp saved = edited_design();
    if (!manual) saved.design.mode = spectrum_lumora::AutoMode{};
    const std::string path = (folder / "design.json").string();
    save_design_to(saved, path);
    EXPECT_EQ(saved.status_message, "已保存设计：" + path);
    EXPECT_EQ(read(path), spectrum_lumora::request_json(saved.design));

    LumoraApp opened;
    ASSERT_TRUE(open_design_from(opened, path, t));
    EXPECT_EQ(opened.status_message, "已打开设计：" + path);
    EXPECT_EQ(spectrum_lumora::request_json(opened.design),
              spectrum_lumora::request_json(saved.design));
    EXPECT_EQ(std::holds_alternative<spectrum_lumora::ManualMode>(opened.design.mode), manual);
    EXPECT_EQ(opened.design.blue_peak_nm, 451.25);
    EXPECT_EQ(opened.design.green_current_ma, 12.5);
    EXPECT_EQ(opened.design.target.tolerance, 0.0125);
    EXPECT_EQ(opened.design.panel->luminance_cd_m2, 450.0);
    EXPECT_EQ(opened.pending_since, t);  // the opened design is computed
  }
}

// A design file opened and saved again is the same file, byte for byte, whatever part of the
// request it uses. Each document is one the window itself would write (it always carries the blue
// current and the panel).
TEST_F(DesignFile, OpenThenSaveGivesTheSameBytes) {
  auto saved_by_window = [] {
    spectrum_lumora::StudioInput input;
    input.current_ma = 20.0;
    input.panel = spectrum_lumora::PanelOptions{};
    return input;
  };
  struct Case {
    const char* name;
    spectrum_lumora::StudioInput input;
  };
  std::vector<Case> cases{{"the defaults", saved_by_window()}};
  cases.push_back({"a target tolerance", saved_by_window()});
  cases.back().input.target = {0.2801, 0.2702, 0.0125};
  cases.push_back({"a green current of its own", saved_by_window()});
  cases.back().input.green_current_ma = 27.5;
  cases.push_back({"no green current: the green follows the blue", saved_by_window()});
  cases.back().input.current_ma = 35.0;
  cases.push_back({"a manual ratio", saved_by_window()});
  cases.back().input.mode = spectrum_lumora::ManualMode{{0.5, 2.0, 1.25}};
  cases.push_back({"a panel transmission", saved_by_window()});
  cases.back().input.panel = spectrum_lumora::PanelOptions{650.0, std::vector<double>(401, 0.4)};
  cases.push_back({"a replaced filter", saved_by_window()});
  cases.back().input.overrides.cf_r = std::vector<double>(401, 0.07);

  for (const Case& c : cases) {
    const std::string document = spectrum_lumora::request_json(c.input);
    // Opened over a window whose every input differs, so nothing it had can show through.
    LumoraApp app = edited_design();
    ASSERT_TRUE(open_design_from(app, file("in.json", document), t)) << c.name;
    const std::string path = (folder / "out.json").string();
    save_design_to(app, path);
    EXPECT_EQ(read(path), document) << c.name;
  }
}

TEST_F(DesignFile, ARequestWithoutOptionalPartsOpensWithTheirDefaults) {
  LumoraApp app = edited_design();
  ASSERT_TRUE(open_design_from(app, file("short.json", R"({"blue_peak_nm": 455})"), t));
  const spectrum_lumora::StudioInput& design = app.design;
  EXPECT_EQ(design.blue_peak_nm, 455.0);
  EXPECT_EQ(design.green_peak_nm, 530.0);
  EXPECT_EQ(design.current_ma, 20.0);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::AutoMode>(design.mode));
  EXPECT_EQ(design.target.tolerance, 0.005);
  EXPECT_FALSE(design.overrides.cf_g.has_value());
  ASSERT_TRUE(design.panel.has_value());
  EXPECT_EQ(design.panel->luminance_cd_m2, spectrum_display::default_luminance_cd_m2);
  EXPECT_FALSE(design.panel->transmission.has_value());
}

TEST_F(DesignFile, ABadFileSaysWhyAndChangesNothing) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"truncated.json", R"({"blue_peak_nm": 45)"},
      {"wrong_type.json", R"({"blue_peak_nm": "blue"})"},
      {"not_json.json", "hello"},
  };
  for (const auto& [name, text] : cases) {
    LumoraApp app = edited_design();
    const std::string before = spectrum_lumora::request_json(app.design);
    EXPECT_FALSE(open_design_from(app, file(name, text), t)) << name;
    ASSERT_TRUE(app.status_message.has_value());
    EXPECT_TRUE(app.status_message->starts_with("不是有效的设计文件（")) << *app.status_message;
    EXPECT_EQ(spectrum_lumora::request_json(app.design), before) << name;
    EXPECT_FALSE(app.pending_since.has_value());
  }
  LumoraApp app;
  EXPECT_FALSE(open_design_from(app, (folder / "missing.json").string(), t));
  EXPECT_TRUE(app.status_message->starts_with("无法打开设计（"));
}

TEST_F(DesignFile, TheLastDesignIsKeptAndTakenBackAtTheNextStart) {
  const auto settings = folder / "config" / "lumora";
  ASSERT_TRUE(keep_last_design(edited_design(), settings));
  LumoraApp next = LumoraApp::create(t);
  restore_last_design(next, settings, t);
  EXPECT_EQ(spectrum_lumora::request_json(next.design),
            spectrum_lumora::request_json(edited_design().design));
  EXPECT_FALSE(next.status_message.has_value());

  // Nothing kept yet: the defaults, silently.
  LumoraApp fresh = LumoraApp::create(t);
  restore_last_design(fresh, folder / "elsewhere", t);
  EXPECT_EQ(fresh.design.blue_peak_nm, 460.0);
  EXPECT_FALSE(fresh.status_message.has_value());
}

TEST_F(DesignFile, ADamagedLastDesignIsRenamedAsideWithAMessage) {
  const auto settings = folder / "lumora";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / last_design_file_name) << R"({"blue_peak_nm": )";
  LumoraApp app = LumoraApp::create(t);
  restore_last_design(app, settings, t);
  EXPECT_EQ(app.design.blue_peak_nm, 460.0);
  ASSERT_TRUE(app.status_message.has_value());
  EXPECT_TRUE(app.status_message->starts_with("上次的设计已损坏，未载入（")) << *app.status_message;
  EXPECT_NE(app.status_message->find("已改名为 last_design.json.damaged"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(settings / last_design_file_name));
  EXPECT_EQ(read(settings / "last_design.json.damaged"), R"({"blue_peak_nm": )");
}

#ifndef _WIN32
TEST(ConfigFolder, XdgConfigHomeThenHome) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string xdg = old_xdg ? old_xdg : "";
  const std::string home = old_home ? old_home : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(config_folder(), std::filesystem::path("/tmp/xdg/lumora"));
  // A relative XDG_CONFIG_HOME does not count.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(config_folder(), std::filesystem::path("/home/someone/.config/lumora"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(config_folder(), std::filesystem::path("/home/someone/.config/lumora"));
  unsetenv("HOME");
  EXPECT_FALSE(config_folder().has_value());
  if (old_xdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (old_home) setenv("HOME", home.c_str(), 1);
}
#endif

}  // namespace
}  // namespace lumora::app
