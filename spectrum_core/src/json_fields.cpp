#include "spectrum_core/json_fields.hpp"

#include <cmath>

#include "spectrum_text/format.hpp"

namespace spectrum_core {

using spectrum_text::JsonValue;

std::expected<const JsonValue*, std::string> ObjectView::required(std::string_view key) const {
  if (const JsonValue* member = spectrum_text::find_member(*members, key)) return member;
  return std::unexpected(spectrum_text::missing_field(key, *value));
}

const JsonValue* ObjectView::optional(std::string_view key) const {
  return spectrum_text::find_member(*members, key);
}

std::expected<double, std::string> ObjectView::number(std::string_view key) const {
  return member(key, spectrum_text::read_double);
}

std::expected<std::string, std::string> ObjectView::text(std::string_view key) const {
  return member(key, spectrum_text::read_string);
}

std::expected<ObjectView, std::string> open_object(const JsonValue& value,
                                                   std::string_view expected) {
  const auto members = spectrum_text::read_object(value, expected);
  if (!members) return std::unexpected(members.error());
  return ObjectView{&value, *members};
}

std::expected<std::uint64_t, std::string> read_u64(const JsonValue& value) {
  const auto* number = std::get_if<JsonValue::Number>(&value.data);
  if (number == nullptr || !number->integer) {
    return std::unexpected(spectrum_text::invalid_type(value, "u64"));
  }
  // Integers reach the tree as doubles; 2^64 itself is the first one out of range.
  if (number->value < 0 || number->value >= 18446744073709551616.0) {
    return std::unexpected("invalid value: integer `" + spectrum_text::shortest(number->value) +
                           "`, expected u64" + spectrum_text::at(value.end));
  }
  return static_cast<std::uint64_t>(number->value);
}

std::expected<std::size_t, std::string> read_variant(
    const JsonValue& value, std::initializer_list<std::string_view> spellings) {
  const auto* text = std::get_if<std::string>(&value.data);
  if (text == nullptr) return std::unexpected(spectrum_text::invalid_type(value, "a variant"));
  std::size_t index = 0;
  for (const std::string_view spelling : spellings) {
    if (*text == spelling) return index;
    ++index;
  }
  // "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
  std::string expected = spellings.size() > 2 ? "one of " : "";
  index = 0;
  for (const std::string_view spelling : spellings) {
    if (index > 0) expected += spellings.size() == 2 ? " or " : ", ";
    expected += '`';
    expected += spelling;
    expected += '`';
    ++index;
  }
  std::string message = "unknown variant `";
  message += *text;
  message += "`, expected ";
  message += expected;
  message += spectrum_text::at(value.end);
  return std::unexpected(std::move(message));
}

}  // namespace spectrum_core
