// One spectrum as a JSON object: the product's asset form {"name", "description", "wavelengths",
// "intensities"} or {"wavelengths", "values"}, on any grid. Read with the project's positioned
// JSON reader, so every fault names its line and column.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "common.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_files::detail {
namespace {

using spectrum_text::JsonValue;

Place place_of(const JsonValue& value, std::string field) {
  return Place{value.end.line, value.end.column, std::move(field)};
}

// An upper bound on the number of values, counted before the parser builds them: each value after
// the first in an array or object follows a comma, and each array or object opens with a bracket.
std::size_t value_count(std::string_view text) {
  std::size_t count = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == '[' || c == '{') {
      ++count;
    }
  }
  return count;
}

// The token a value was written as, for messages: null, true, "text", [...], {...}.
std::string written(const JsonValue& value) {
  return std::visit(
      [](const auto& data) -> std::string {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          return data ? "true" : "false";
        } else if constexpr (std::is_same_v<T, JsonValue::Number>) {
          return spectrum_text::shortest(data.value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + data + "\"";
        } else if constexpr (std::is_same_v<T, JsonValue::Array>) {
          return "[...]";
        } else {
          return "{...}";
        }
      },
      value.data);
}

std::expected<std::vector<double>, FileFault> numbers(const JsonValue& value,
                                                      const std::string& field) {
  const auto* array = std::get_if<JsonValue::Array>(&value.data);
  if (array == nullptr)
    return std::unexpected(JsonWrongType{place_of(value, field), JsonKind::array});
  std::vector<double> out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    const JsonValue& element = (*array)[i];
    const auto* number = std::get_if<JsonValue::Number>(&element.data);
    if (number == nullptr) {
      return std::unexpected(
          NotANumber{place_of(element, field + "[" + std::to_string(i) + "]"), written(element)});
    }
    out.push_back(number->value);
  }
  return out;
}

}  // namespace

std::expected<SpectralTable, FileFault> read_json_spectrum(std::string_view text) {
  // Two arrays of max_data_rows numbers and room for the rest.
  constexpr std::size_t max_values = 2 * max_data_rows + 1'000;
  if (const std::size_t count = value_count(text); count > max_values) {
    return std::unexpected(TooManyItems{Counted::json_values, count, max_values});
  }
  const auto root = spectrum_text::parse_json(text);
  if (!root) return std::unexpected(JsonSyntax{root.error()});
  const auto* object = std::get_if<JsonValue::Object>(&root->data);
  if (object == nullptr)
    return std::unexpected(JsonWrongType{place_of(*root, "$"), JsonKind::object});

  std::optional<std::string> name;
  std::optional<std::string> description;
  const JsonValue* wavelengths_value = nullptr;
  const JsonValue* values_value = nullptr;
  std::string values_key;
  bool replaced = false;
  std::size_t replaced_line = 0;
  for (const auto& [key, value] : *object) {
    if (key == "name" || key == "description") {
      const auto* string = std::get_if<std::string>(&value.data);
      if (string == nullptr) {
        return std::unexpected(JsonWrongType{place_of(value, key), JsonKind::string});
      }
      bool this_replaced = false;
      (key == "name" ? name : description) = clean_name(*string, this_replaced);
      if (this_replaced && !replaced) replaced_line = value.end.line;
      replaced = replaced || this_replaced;
    } else if (key == "wavelengths") {
      wavelengths_value = &value;
    } else if (key == "intensities" || key == "values") {
      if (values_value != nullptr) {
        return std::unexpected(JsonConflictingFields{values_key, key, place_of(value, key)});
      }
      values_value = &value;
      values_key = key;
    }
  }
  if (wavelengths_value == nullptr) {
    return std::unexpected(JsonMissingField{"wavelengths", "", place_of(*root, "")});
  }
  if (values_value == nullptr) {
    return std::unexpected(JsonMissingField{"intensities", "values", place_of(*root, "")});
  }
  auto wavelengths = numbers(*wavelengths_value, "wavelengths");
  if (!wavelengths) return std::unexpected(std::move(wavelengths.error()));
  auto values = numbers(*values_value, values_key);
  if (!values) return std::unexpected(std::move(values.error()));
  if (wavelengths->size() != values->size()) {
    return std::unexpected(
        LengthMismatch{"wavelengths", wavelengths->size(), values_key, values->size()});
  }
  if (wavelengths->size() < 2) return std::unexpected(TooFewPoints{wavelengths->size()});
  const auto& elements = std::get<JsonValue::Array>(wavelengths_value->data);
  const auto place = [&elements](std::size_t i) {
    return place_of(elements[i], "wavelengths[" + std::to_string(i) + "]");
  };
  if (auto fault = check_wavelengths(*wavelengths, place)) return std::unexpected(*fault);

  SpectralTable table;
  table.format = FileFormat::json;
  if (replaced) add_note(table.notes, TextReplaced{replaced_line});
  if (name && !name->empty()) {
    table.name = *name;
  } else if (description) {
    table.name = *description;
  }
  table.wavelengths_nm = std::move(*wavelengths);
  table.columns.push_back(
      ValueColumn{table.name.empty() ? values_key : table.name, {}, std::move(*values)});
  return table;
}

}  // namespace spectrum_files::detail
