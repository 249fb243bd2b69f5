#pragma once
// JSON text as the system writes it: keys in ascending byte order at every level (nlohmann::json
// keeps objects in a std::map), doubles in their shortest round-trip form with ".0" on whole
// values, NaN and infinities as null, strings UTF-8 with only the mandatory escapes.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spectrum_text {

enum class JsonStyle {
  Indented,  // two spaces per level, one member or element per line, no final line break
  Compact,   // no white space between tokens
};

std::string write_json(const nlohmann::json& value, JsonStyle style);
// The same forms with the members of every object in the order they were inserted.
std::string write_json(const nlohmann::ordered_json& value, JsonStyle style);

// A double as a JSON number: 20.0, 0.27, 1e-7, 1.5e16; null when not finite.
std::string json_number(double value);

// The same text as write_json, written straight from the caller's data instead of from a tree:
// a report of thousands of numbers costs a tree node, a map entry and an allocation per value
// otherwise. The caller gives the members of every object in ascending byte order of their keys
// (the order write_json sorts them into); nothing checks that here.
class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style, std::size_t reserve_bytes = 0);

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);

  JsonWriter& number(double value);  // null when not finite
  JsonWriter& unsigned_number(std::uint64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& string(std::string_view text);
  JsonWriter& null();
  JsonWriter& number_array(std::span<const double> values);
  JsonWriter& string_array(std::span<const std::string> texts);
  // A part that exists only as a tree, written at the current position.
  JsonWriter& tree(const nlohmann::json& value);

  // The text; the writer is empty afterwards.
  std::string take();

 private:
  // An object's or an array's bracket, and the depth and separators around it.
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  void before_value();
  void newline(int depth);

  // A number array written before (its values kept in written_values_), so that an identical one,
  // bit for bit, copies its text instead of formatting every number again.
  struct WrittenArray {
    std::size_t first_value = 0;
    std::size_t count = 0;
    std::size_t text_begin = 0;
    std::size_t text_end = 0;
    int depth = 0;
  };
  bool copy_written_array(std::span<const double> values);

  std::string out_;
  std::vector<double> written_values_;
  std::vector<WrittenArray> arrays_;
  JsonStyle style_;
  int depth_ = 0;
  bool first_ = true;       // no member or element yet in the innermost open container
  bool after_key_ = false;  // a key was written; its value comes next
};

}  // namespace spectrum_text
