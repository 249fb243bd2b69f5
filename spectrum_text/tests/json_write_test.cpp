#include "spectrum_text/json_write.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The layout of json_number built on std::to_chars's shortest round-trip digits, the library's own
// answer to "fewest digits that read back to the same double".
std::string number_from_to_chars(double value) {
  if (!std::isfinite(value)) return "null";
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0.0";
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
  const char* e = std::find(text, end, 'e');
  std::string digits;
  for (const char* c = text; c != e; ++c) {
    if (*c != '.') digits += *c;
  }
  const int point = std::stoi(std::string(e + 1, static_cast<const char*>(end))) + 1;
  const auto n = static_cast<int>(digits.size());
  if (point > 16 || point <= -5) {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(point - 1);
  }
  if (point <= 0) return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= n)
    return out + digits + std::string(static_cast<std::size_t>(point - n), '0') + ".0";
  return out + digits.substr(0, static_cast<std::size_t>(point)) + "." +
         digits.substr(static_cast<std::size_t>(point));
}

TEST(JsonNumber, SameDigitsAsToChars) {
  std::vector<double> values = {
      5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1,  0.3,        1e-5,
      1e16,   123456789012345678.0,    9007199254740993.0,     2e-5, 0.00001234, 4.35e15};
  for (int exponent = -30; exponent <= 30; ++exponent) {
    const double power = std::pow(10.0, exponent);
    values.insert(values.end(),
                  {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power), 3 * power,
                   static_cast<double>(exponent)});
  }
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    // Values like a spectrum's: below 1, a few decimal orders down.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -53 - i % 30));
  }
  for (const double value : values) {
    ASSERT_EQ(json_number(value), number_from_to_chars(value)) << value;
    ASSERT_EQ(json_number(-value), number_from_to_chars(-value)) << -value;
  }
}

// One document written through the writer and as a tree, which must give the same text.
struct WriterCase {
  const char* name;
  std::function<void(JsonWriter&)> write;
  nlohmann::json tree;
};

TEST(JsonWriter, WritesWhatTheTreeWriterWrites) {
  const std::vector<double> spectrum = {0.5, 1e-7, -0.0, NAN, 20, 1.5e16};
  const std::vector<double> other = {0.5, 1e-7, -0.0, NAN, 20, 1.25};
  const std::vector<std::string> notes = {"✓ \"a\"\n", ""};
  const WriterCase cases[] = {
      {"scalars",
       [](JsonWriter& out) {
         out.begin_object();
         out.key("a").number(0.27).key("b").boolean(false).key("c").null();
         out.key("d").unsigned_number(4).key("e").string("\x01\t\\").end_object();
       },
       {{"a", 0.27}, {"b", false}, {"c", nullptr}, {"d", 4u}, {"e", "\x01\t\\"}}},
      {"empty containers",
       [](JsonWriter& out) {
         out.begin_object().key("a").begin_array().end_array();
         out.key("b").begin_object().end_object();
         out.key("c").number_array({}).key("d").string_array({}).end_object();
       },
       {{"a", nlohmann::json::array()},
        {"b", nlohmann::json::object()},
        {"c", nlohmann::json::array()},
        {"d", nlohmann::json::array()}}},
      {"the same array at other depths, and a different one",
       [&](JsonWriter& out) {
         out.begin_object().key("a").number_array(spectrum);
         out.key("b").begin_object().key("c").number_array(spectrum).end_object();
         out.key("d").number_array(other).key("e").begin_array().number_array(spectrum);
         out.end_array().key("f").number_array(spectrum).end_object();
       },
       {{"a", spectrum},
        {"b", {{"c", spectrum}}},
        {"d", other},
        {"e", nlohmann::json::array({spectrum})},
        {"f", spectrum}}},
      {"strings and a tree part",
       [&](JsonWriter& out) {
         out.begin_array().string_array(notes);
         out.tree({{"z", {1.0, "x"}}, {"k", nlohmann::json::object()}}).number(-2);
         out.end_array();
       },
       nlohmann::json::array({notes, {{"z", {1.0, "x"}}, {"k", nlohmann::json::object()}}, -2.0})},
  };
  for (const auto& c : cases) {
    for (const JsonStyle style : {JsonStyle::Indented, JsonStyle::Compact}) {
      JsonWriter out(style);
      c.write(out);
      EXPECT_EQ(out.take(), write_json(c.tree, style)) << c.name;
    }
  }
}

}  // namespace
}  // namespace spectrum_text
