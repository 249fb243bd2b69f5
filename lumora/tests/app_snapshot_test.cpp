// PNG pictures of the window: the crop of a bottom-up framebuffer, the region in pixels, and the
// file written whole or not at all.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "app/snapshot.hpp"

namespace lumora::app {
namespace {

// A framebuffer whose every pixel encodes its own position: R = x, G = row from the bottom.
Pixels numbered(int width, int height) {
  Pixels p{width, height, {}};
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      p.rgba.insert(p.rgba.end(),
                    {static_cast<unsigned char>(x), static_cast<unsigned char>(row), 7, 0});
    }
  }
  return p;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

Decoded decode(const std::string& bytes) {
  Decoded d;
  int channels = 0;
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &d.width, &d.height, &channels, 4);
  if (data != nullptr) {
    d.rgba.assign(data, data + static_cast<std::size_t>(d.width) * d.height * 4);
    stbi_image_free(data);
  }
  return d;
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Snapshot, CropTurnsBottomUpRowsIntoTopDownAndMakesThemOpaque) {
  const Pixels frame = numbered(8, 6);
  const Pixels part = crop_bottom_up(frame, std::array<int, 4>{2, 1, 5, 4});
  ASSERT_EQ(part.width, 3);
  ASSERT_EQ(part.height, 3);
  // The top-left pixel of the part is column 2, row 1 from the top = row 4 from the bottom.
  EXPECT_EQ(part.rgba[0], 2);
  EXPECT_EQ(part.rgba[1], 4);
  EXPECT_EQ(part.rgba[3], 255);
  // Its bottom-right pixel: column 4, row 3 from the top = row 2 from the bottom.
  const std::size_t last = part.rgba.size() - 4;
  EXPECT_EQ(part.rgba[last], 4);
  EXPECT_EQ(part.rgba[last + 1], 2);

  const Pixels whole = crop_bottom_up(frame, std::nullopt);
  EXPECT_EQ(whole.width, 8);
  EXPECT_EQ(whole.height, 6);
  EXPECT_EQ(whole.rgba[1], 5);  // the top row is the last one read
}

TEST(Snapshot, RegionsInPointsBecomePixelsHeldToTheFramebuffer) {
  struct Case {
    std::array<float, 4> region;
    float scale;
    std::array<int, 4> pixels;
  };
  const std::vector<Case> cases{
      {{10.0f, 20.0f, 110.0f, 70.0f}, 1.0f, {10, 20, 110, 70}},
      {{10.0f, 20.0f, 110.0f, 70.0f}, 1.5f, {15, 30, 165, 105}},
      {{-5.0f, 790.0f, 1300.0f, 900.0f}, 1.0f, {0, 790, 1280, 840}},
  };
  for (const Case& c : cases) EXPECT_EQ(pixel_region(c.region, c.scale, 1280, 840), c.pixels);
}

class SnapshotFile : public ::testing::Test {
 protected:
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumora_png_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(SnapshotFile, APlotRegionIsSavedAsAPngOfThePlotsSizeAndContent) {
  LumoraApp app;
  const std::string path = (folder / "plot.png").string();
  app.snapshot = SnapshotRequest{path, std::array<float, 4>{3.0f, 2.0f, 43.0f, 27.0f}};
  complete_snapshot(app, numbered(64, 32), 1.0f);
  EXPECT_FALSE(app.snapshot.has_value());
  EXPECT_EQ(app.status_message, "已保存 PNG（40 × 25）：" + path);
  const std::string bytes = read(path);
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  const Decoded image = decode(bytes);
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 25);
  // Top-left pixel: column 3, row 2 from the top = row 29 from the bottom.
  EXPECT_EQ(image.rgba[0], 3);
  EXPECT_EQ(image.rgba[1], 29);
  EXPECT_EQ(image.rgba[2], 7);
  EXPECT_EQ(files(), std::vector<std::string>{"plot.png"});
}

TEST_F(SnapshotFile, AFailedWriteSaysWhyAndLeavesNoFileBehind) {
  LumoraApp app;
  std::filesystem::create_directory(folder / "taken");
  app.snapshot = SnapshotRequest{(folder / "taken").string(), std::nullopt};
  complete_snapshot(app, numbered(16, 16), 1.0f);
  ASSERT_TRUE(app.status_message.has_value());
  EXPECT_TRUE(app.status_message->starts_with("PNG 保存失败：")) << *app.status_message;
  EXPECT_EQ(files(), std::vector<std::string>{"taken"});
  EXPECT_FALSE(app.snapshot.has_value());

  // An empty picture is refused before any file is touched.
  EXPECT_FALSE(write_png((folder / "empty.png").string(), Pixels{}).has_value());
  EXPECT_EQ(files(), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace lumora::app
