#include "spectrum_text/json_write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace spectrum_text {
namespace {

TEST(JsonNumber, ShortestRoundTripWithFraction) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {20, "20.0"},
      {380, "380.0"},
      {0.27, "0.27"},
      {-0.0, "-0.0"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {1e16, "1e16"},
      {9.999999999999998e15, "9999999999999998.0"},
      {0.21186649999999996, "0.21186649999999996"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.text) << c.text;
}

TEST(WriteJson, SortsKeysAndIndentsTwoSpaces) {
  nlohmann::json doc;
  doc["report"] = {
      {"b", 1.0}, {"a", std::vector<double>{1.0, 0.5}}, {"empty", nlohmann::json::array()}};
  doc["ok"] = true;
  doc["api_version"] = "1.0";
  doc["count"] = 3u;
  doc["none"] = nlohmann::json::object();
  EXPECT_EQ(write_json(doc, JsonStyle::Indented),
            "{\n"
            "  \"api_version\": \"1.0\",\n"
            "  \"count\": 3,\n"
            "  \"none\": {},\n"
            "  \"ok\": true,\n"
            "  \"report\": {\n"
            "    \"a\": [\n"
            "      1.0,\n"
            "      0.5\n"
            "    ],\n"
            "    \"b\": 1.0,\n"
            "    \"empty\": []\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_json(doc, JsonStyle::Compact),
            "{\"api_version\":\"1.0\",\"count\":3,\"none\":{},\"ok\":true,"
            "\"report\":{\"a\":[1.0,0.5],\"b\":1.0,\"empty\":[]}}");
}

TEST(WriteJson, EscapesOnlyWhatJsonRequires) {
  const nlohmann::json doc = {{"text", "计算失败：\"a\\b\"\n\t\x01/✓"}, {"nan", NAN}};
  EXPECT_EQ(write_json(doc, JsonStyle::Compact),
            "{\"nan\":null,\"text\":\"计算失败：\\\"a\\\\b\\\"\\n\\t\\u0001/✓\"}");
}

TEST(WriteJson, KeysInByteOrder) {
  const nlohmann::json doc = {{"b", 1}, {"B", 2}, {"_", 3}, {"é", 4}};
  EXPECT_EQ(write_json(doc, JsonStyle::Compact), "{\"B\":2,\"_\":3,\"b\":1,\"é\":4}");
}

TEST(WriteJson, OrderedObjectsKeepInsertionOrderWithTheSameForms) {
  nlohmann::ordered_json doc;
  doc["z"] = 20.0;
  doc["a"] = nlohmann::ordered_json::array({1e-7, "\"q\""});
  doc["m"] = nlohmann::ordered_json::object();
  EXPECT_EQ(write_json(doc, JsonStyle::Indented),
            "{\n  \"z\": 20.0,\n  \"a\": [\n    1e-7,\n    \"\\\"q\\\"\"\n  ],\n  \"m\": {}\n}");
}

}  // namespace
}  // namespace spectrum_text
