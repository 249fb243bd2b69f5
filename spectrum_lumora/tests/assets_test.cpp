#include "spectrum_lumora/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "spectrum_core/types.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_lumora {

// The embedded documents (compiled in from spectrum_lumora/data/).
extern const std::string_view builtin_red_text;
extern const std::string_view builtin_cf_r_text;
extern const std::string_view builtin_cf_g_text;
extern const std::string_view builtin_cf_b_text;

namespace {

const int first_nm = static_cast<int>(spectrum_grid::first_nm);

std::size_t index_of(int wavelength_nm) {
  return static_cast<std::size_t>(wavelength_nm - first_nm);
}
int nm_of(std::ptrdiff_t index) { return first_nm + static_cast<int>(index); }

double at_nm(const SpectrumAsset& asset, int wavelength_nm) {
  return asset.intensities.at(index_of(wavelength_nm));
}

std::string message_of(const std::expected<SpectrumAsset, LumoraError>& result) {
  if (result) return "(parsed)";
  if (const auto* asset = std::get_if<AssetError>(&result.error())) return asset->message;
  return "(not an AssetError)";
}

struct Landmark {
  int nm;
  double value;
};

struct BuiltinCase {
  const char* label;
  std::expected<SpectrumAsset, LumoraError> (*accessor)();
  const char* name;
  const char* description;
  Landmark maximum;
  std::vector<Landmark> landmarks;
};

const std::vector<BuiltinCase>& builtin_cases() {
  static const std::vector<BuiltinCase> cases = {
      {"red",
       builtin_red,
       "红光（内置实测）",
       "用户提供的实测红光光谱，380–780 nm、间隔 1 nm、共 401 "
       "点；保留原始测量值（含噪声造成的少量负值），"
       "未做平滑或删减。",
       {630, 0.00410230402340448},
       {{634, 0.00258103111542382},
        {613, 0.00163095588412463},
        {647, 0.000745086566098734},
        {443, 0.000811716595771694},
        {778, -6.4115421487477e-07}}},
      {"CF_R",
       builtin_cf_r,
       "红屏 CF_R（内置实测）",
       "用户提供的实测红色滤光片透过谱，380–780 nm、间隔 1 nm、共 401 "
       "点；保留原始测量值（含长波段噪声抬升），"
       "未做平滑或删减。三列溯源文件 cf_red_green_measured_raw.txt。",
       {764, 0.137365977},
       {{628, 0.13279168}, {390, 0.126440286}}},
      {"CF_G",
       builtin_cf_g,
       "绿屏 CF_G（内置实测）",
       "用户提供的实测绿色滤光片透过谱，380–780 nm、间隔 1 nm、共 401 "
       "点；保留原始测量值（含长波段噪声抬升），"
       "未做平滑或删减。三列溯源文件 cf_red_green_measured_raw.txt。",
       {527, 0.107121064},
       {{541, 0.101083895}, {774, 0.064738077}}},
      {"CF_B",
       builtin_cf_b,
       "蓝屏 CF_B（内置实测）",
       "用户提供的实测蓝色滤光片(蓝屏)透过谱，380–780 nm、间隔 1 nm、共 401 "
       "点；保留原始测量值（含长波段噪声抬升），"
       "未做平滑或删减。两列溯源文件 cf_blue_measured_raw.txt。",
       {472, 0.094926811},
       {{460, 0.086573463}, {386, 0.042248494}, {764, 0.039092537}}},
  };
  return cases;
}

TEST(BuiltinAssets, CarryTheirIdentityGridAndLandmarks) {
  for (const auto& c : builtin_cases()) {
    SCOPED_TRACE(c.label);
    const auto asset = c.accessor();
    ASSERT_TRUE(asset) << message_of(asset);
    EXPECT_EQ(asset->name, c.name);
    EXPECT_EQ(asset->description, c.description);
    ASSERT_EQ(asset->wavelengths.size(), spectrum_grid::count);
    ASSERT_EQ(asset->intensities.size(), spectrum_grid::count);
    for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
      ASSERT_EQ(asset->wavelengths[i], spectrum_grid::first_nm + static_cast<double>(i));
    }

    // The largest value sits at its published wavelength and nowhere else.
    const auto& v = asset->intensities;
    const auto top = std::max_element(v.begin(), v.end());
    EXPECT_EQ(*top, c.maximum.value);
    EXPECT_EQ(asset->wavelengths[static_cast<std::size_t>(top - v.begin())], c.maximum.nm);
    EXPECT_EQ(std::count(v.begin(), v.end(), *top), 1);
    for (const auto& landmark : c.landmarks) {
      EXPECT_EQ(at_nm(*asset, landmark.nm), landmark.value) << "at " << landmark.nm << " nm";
    }
  }
}

TEST(BuiltinAssets, EmbeddedTextsAreFourKeyDocumentsWithIntegerWavelengths) {
  const std::pair<const char*, std::string_view> texts[] = {{"red", builtin_red_text},
                                                            {"CF_R", builtin_cf_r_text},
                                                            {"CF_G", builtin_cf_g_text},
                                                            {"CF_B", builtin_cf_b_text}};
  for (const auto& [label, text] : texts) {
    SCOPED_TRACE(label);
    const auto root = spectrum_text::parse_json(text);
    ASSERT_TRUE(root) << root.error();
    const auto object = spectrum_text::read_object(*root, "an asset");
    ASSERT_TRUE(object);
    std::vector<std::string> keys;
    for (const auto& member : **object) keys.push_back(member.first);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"name", "description", "wavelengths", "intensities"}));
    const auto* wavelengths = spectrum_text::find_member(**object, "wavelengths");
    ASSERT_NE(wavelengths, nullptr);
    const auto& array = std::get<spectrum_text::JsonValue::Array>(wavelengths->data);
    ASSERT_EQ(array.size(), spectrum_grid::count);
    for (std::size_t i = 0; i < array.size(); ++i) {
      const auto& number = std::get<spectrum_text::JsonValue::Number>(array[i].data);
      ASSERT_TRUE(number.integer) << "index " << i;
      ASSERT_EQ(number.value, spectrum_grid::first_nm + static_cast<double>(i));
    }
  }
}

TEST(BuiltinAssets, RedKeepsItsPumpPeakAndMeasuredNegatives) {
  const auto red = builtin_red();
  ASSERT_TRUE(red);
  const auto& v = red->intensities;

  // The residual InGaN pump peak is the largest value from 420 to 500 nm; peak-normalised it is
  // about 0.198, above the 0.1 at which the red channel adds a fourth primary behind CF_B.
  const auto band_begin = v.begin() + static_cast<std::ptrdiff_t>(index_of(420));
  const auto band_end = v.begin() + static_cast<std::ptrdiff_t>(index_of(500)) + 1;
  const auto pump = std::max_element(band_begin, band_end);
  EXPECT_EQ(nm_of(pump - v.begin()), 443);
  EXPECT_EQ(std::count(band_begin, band_end, *pump), 1);
  EXPECT_NEAR(*pump / 0.00410230402340448, 0.198, 0.0005);

  // 27 negative values: 383 and 388 nm, then 25 from 726 nm up; the smallest at 778 nm.
  std::vector<int> negative_nm;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] < 0) negative_nm.push_back(nm_of(static_cast<std::ptrdiff_t>(i)));
  }
  ASSERT_EQ(negative_nm.size(), 27u);
  EXPECT_EQ(negative_nm[0], 383);
  EXPECT_EQ(negative_nm[1], 388);
  EXPECT_EQ(negative_nm[2], 726);
  EXPECT_LE(negative_nm.back(), 780);
  const auto lowest = std::min_element(v.begin(), v.end());
  EXPECT_EQ(nm_of(lowest - v.begin()), 778);
  EXPECT_EQ(*lowest, -6.4115421487477e-07);
}

TEST(BuiltinAssets, FiltersAreRelativeTransmissionsBelow014AndNeverNegative) {
  // Inside [0, 1], so the default computation raises no filter warning.
  for (const auto& c : builtin_cases()) {
    if (c.accessor == builtin_red) continue;
    SCOPED_TRACE(c.label);
    const auto asset = c.accessor();
    ASSERT_TRUE(asset);
    for (double t : asset->intensities) {
      ASSERT_GE(t, 0.0);
      ASSERT_LT(t, 0.14);
    }
  }
}

std::vector<std::string> grid_text() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < spectrum_grid::count; ++i)
    out.push_back(std::to_string(first_nm + static_cast<int>(i)));
  return out;
}

// A small emission line with a slightly negative floor, as a measured file has it.
std::vector<double> line_values() {
  std::vector<double> out;
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double d = (static_cast<double>(i) - 250.0) / 3.0;
    out.push_back(std::exp(-0.5 * d * d) - 1e-6);
  }
  return out;
}

std::vector<std::string> value_text(const std::vector<double>& values) {
  std::vector<std::string> out;
  for (double v : values) out.push_back(spectrum_text::shortest_with_fraction(v));
  return out;
}

std::string join(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

struct AssetText {
  std::string head = "\"name\":\"replacement\",\"description\":\"bench measurement\",";
  std::vector<std::string> wavelengths = grid_text();
  std::vector<std::string> intensities = value_text(line_values());
  std::string tail;

  std::string str() const {
    return "{" + head + "\"wavelengths\":" + join(wavelengths) +
           ",\"intensities\":" + join(intensities) + tail + "}";
  }
};

TEST(SpectrumAssetParse, AcceptsValidVariantsUnchanged) {
  AssetText fractions;
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    fractions.wavelengths[i] = std::to_string(first_nm + static_cast<int>(i)) + ".0";
  }
  AssetText extra_key;
  extra_key.tail = ",\"unit\":\"W/nm\"";
  AssetText reordered;
  reordered.head = "";
  reordered.tail = ",\"description\":\"\",\"name\":\"\"";

  for (const auto& [what, text] :
       {std::pair{"wavelengths written 380.0", fractions.str()},
        std::pair{"extra key", extra_key.str()},
        std::pair{"keys in another order, empty texts", reordered.str()}}) {
    SCOPED_TRACE(what);
    const auto asset = SpectrumAsset::parse(text, "CF_R");
    ASSERT_TRUE(asset) << message_of(asset);
    // The negative floor of the line survives: values are kept exactly as written.
    EXPECT_EQ(asset->intensities, line_values());
    EXPECT_EQ(asset->wavelengths.front(), 380.0);
    EXPECT_EQ(asset->wavelengths.back(), 780.0);
  }
  EXPECT_EQ(SpectrumAsset::parse(AssetText{}.str(), "CF_R")->name, "replacement");
}

TEST(SpectrumAssetParse, RejectsEachDefectWithItsMessage) {
  struct Case {
    const char* what;
    std::string text;
    const char* label;
    std::string message;
    bool whole = true;  // false: `message` is the start of the text (the reader's own wording)
  };
  std::vector<Case> cases;
  const std::string grid = "波长网格必须是 380..=780 步长 1，";

  {
    AssetText t;
    t.intensities.pop_back();
    cases.push_back(
        {"400 intensities", t.str(), "CF_R", "CF_R: 波长/强度点数必须为 401，实际 401/400"});
  }
  {
    AssetText t;
    t.wavelengths.erase(t.wavelengths.begin());  // 381 .. 780: the count fails before the grid
    cases.push_back(
        {"400 wavelengths", t.str(), "CF_G", "CF_G: 波长/强度点数必须为 401，实际 400/401"});
  }
  {
    AssetText t;
    for (std::size_t i = 0; i < spectrum_grid::count; ++i)
      t.wavelengths[i] = std::to_string(first_nm + 1 + static_cast<int>(i));
    cases.push_back({"starts at 381", t.str(), "CF_G", "CF_G: " + grid + "第 0 点为 381"});
  }
  {
    AssetText t;
    t.wavelengths[0] = "380.5";
    cases.push_back({"380.5 first", t.str(), "CF_B", "CF_B: " + grid + "第 0 点为 380.5"});
  }
  {
    AssetText t;
    std::reverse(t.wavelengths.begin(), t.wavelengths.end());
    cases.push_back({"descending", t.str(), "CF_B", "CF_B: " + grid + "第 0 点为 780"});
  }
  {
    AssetText t;
    t.wavelengths[200] = "580.25";
    cases.push_back({"fraction inside", t.str(), "红光", "红光: " + grid + "第 200 点为 580.25"});
  }
  {
    // The key is missing, so the fault is placed where the object ends: the last character.
    AssetText t;
    t.head = "\"name\":\"replacement\",";
    const std::string text = t.str();
    cases.push_back({"no description", text, "CF_R",
                     "CF_R JSON 解析失败: missing field `description` at line 1 column " +
                         std::to_string(text.size())});
  }
  {
    AssetText t;
    t.tail = ",\"name\":\"again\"";
    cases.push_back({"key twice", t.str(), "CF_R",
                     "CF_R JSON 解析失败: duplicate field `name` at line 1 column ", false});
  }
  {
    AssetText t;
    t.intensities[3] = "\"0.5\"";
    cases.push_back(
        {"intensity as text", t.str(), "CF_R", "CF_R JSON 解析失败: invalid type: ", false});
  }
  {
    // JSON has no infinity; an overflowing number is a fault of the reader.
    AssetText t;
    t.intensities[17] = "1e999";
    cases.push_back({"overflowing intensity", t.str(), "红光", "红光 JSON 解析失败: ", false});
  }
  cases.push_back({"not an object", "[1, 2]", "CF_R", "CF_R JSON 解析失败: invalid type: ", false});
  cases.push_back({"not JSON", "{\"name\": ", "CF_R", "CF_R JSON 解析失败: ", false});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = SpectrumAsset::parse(c.text, c.label);
    ASSERT_FALSE(result);
    ASSERT_TRUE(std::holds_alternative<AssetError>(result.error()));
    const std::string message = message_of(result);
    if (c.whole) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
      EXPECT_NE(message.find(" at line 1 column "), std::string::npos) << message;
    }
  }
}

TEST(SpectrumAssetParse, DisplayTextNamesTheAssetCheck) {
  AssetText t;
  t.wavelengths[0] = "381";
  const auto result = SpectrumAsset::parse(t.str(), "CF_R");
  ASSERT_FALSE(result);
  EXPECT_EQ(to_string(result.error()),
            "内置资产校验失败: CF_R: 波长网格必须是 380..=780 步长 1，第 0 点为 381");
}

}  // namespace
}  // namespace spectrum_lumora
