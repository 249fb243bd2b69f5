// One spectrum as a JSON object: the product's asset form {"name", "description", "wavelengths",
// "intensities"} or {"wavelengths", "values"}, on any grid. Read with the project's positioned
// JSON reader, so every fault names its line and column.

#include <algorithm>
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

// The wavelengths' place, seen through a reversal: wavelength i stood at element n - 1 - i.
Place wavelength_place(const JsonValue::Array& elements, const std::string& prefix, std::size_t i,
                       bool reversed) {
  const std::size_t at = reversed ? elements.size() - 1 - i : i;
  return place_of(elements[at], prefix + "wavelengths[" + std::to_string(at) + "]");
}

// One spectrum object; `prefix` names it inside a list ("[2].").
std::expected<SpectralTable, FileFault> table_of(const JsonValue& root, const std::string& prefix,
                                                 bool reverse_decreasing) {
  const auto* object = std::get_if<JsonValue::Object>(&root.data);
  if (object == nullptr) {
    return std::unexpected(
        JsonWrongType{place_of(root, prefix.empty() ? "$" : prefix.substr(0, prefix.size() - 1)),
                      JsonKind::object});
  }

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
        return std::unexpected(JsonWrongType{place_of(value, prefix + key), JsonKind::string});
      }
      bool this_replaced = false;
      (key == "name" ? name : description) = clean_name(*string, this_replaced);
      if (this_replaced && !replaced) replaced_line = value.end.line;
      replaced = replaced || this_replaced;
    } else if (key == "wavelengths") {
      wavelengths_value = &value;
    } else if (key == "intensities" || key == "values" || key == "spectra") {
      if (values_value != nullptr) {
        return std::unexpected(JsonConflictingFields{prefix + values_key, prefix + key,
                                                     place_of(value, prefix + key)});
      }
      values_value = &value;
      values_key = key;
    }
  }
  if (wavelengths_value == nullptr) {
    return std::unexpected(JsonMissingField{prefix + "wavelengths", "", place_of(root, "")});
  }
  if (values_value == nullptr) {
    return std::unexpected(JsonMissingField{prefix + "intensities", "values", place_of(root, "")});
  }
  auto wavelengths = numbers(*wavelengths_value, prefix + "wavelengths");
  if (!wavelengths) return std::unexpected(std::move(wavelengths.error()));

  SpectralTable table;
  table.format = FileFormat::json;
  if (name && !name->empty()) {
    table.name = *name;
  } else if (description) {
    table.name = *description;
  }
  // The value lists: one, or "spectra": {"name": [...], ...}, one column per member.
  if (values_key == "spectra") {
    const auto* spectra = std::get_if<JsonValue::Object>(&values_value->data);
    if (spectra == nullptr) {
      return std::unexpected(
          JsonWrongType{place_of(*values_value, prefix + "spectra"), JsonKind::object});
    }
    if (spectra->empty()) {
      return std::unexpected(
          JsonMissingField{prefix + "spectra.<名称>", "", place_of(*values_value, "")});
    }
    for (const auto& [key, value] : *spectra) {
      const std::string field = prefix + "spectra." + key;
      auto values = numbers(value, field);
      if (!values) return std::unexpected(std::move(values.error()));
      if (values->size() != wavelengths->size()) {
        return std::unexpected(
            LengthMismatch{prefix + "wavelengths", wavelengths->size(), field, values->size()});
      }
      bool this_replaced = false;
      std::string column = clean_name(key, this_replaced);
      if (this_replaced && !replaced) replaced_line = value.end.line;
      replaced = replaced || this_replaced;
      table.columns.push_back(ValueColumn{std::move(column), {}, std::move(*values)});
    }
  } else {
    auto values = numbers(*values_value, prefix + values_key);
    if (!values) return std::unexpected(std::move(values.error()));
    if (wavelengths->size() != values->size()) {
      return std::unexpected(LengthMismatch{prefix + "wavelengths", wavelengths->size(),
                                            prefix + values_key, values->size()});
    }
    table.columns.push_back(
        ValueColumn{table.name.empty() ? values_key : table.name, {}, std::move(*values)});
  }
  if (replaced) add_note(table.notes, TextReplaced{replaced_line});
  if (wavelengths->size() < 2) return std::unexpected(TooFewPoints{wavelengths->size()});

  const bool reversed = written_decreasing(*wavelengths, reverse_decreasing);
  if (reversed) {
    add_note(table.notes, WavelengthsReversed{wavelengths->front(), wavelengths->back()});
    std::ranges::reverse(*wavelengths);
    for (auto& column : table.columns) std::ranges::reverse(column.values);
  }
  const auto& elements = std::get<JsonValue::Array>(wavelengths_value->data);
  const auto place = [&](std::size_t i) { return wavelength_place(elements, prefix, i, reversed); };
  if (auto fault = check_wavelengths(*wavelengths, place, reversed)) return std::unexpected(*fault);
  table.wavelengths_nm = std::move(*wavelengths);
  return table;
}

}  // namespace

std::expected<std::vector<std::expected<SpectralTable, FileFault>>, FileFault> read_json_spectra(
    std::string_view text, bool reverse_decreasing, bool list_allowed) {
  // Two arrays of max_data_rows numbers and room for the rest.
  constexpr std::size_t max_values = 2 * max_data_rows + 1'000;
  if (const std::size_t count = value_count(text); count > max_values) {
    return std::unexpected(TooManyItems{Counted::json_values, count, max_values});
  }
  const auto root = spectrum_text::parse_json(text);
  if (!root) return std::unexpected(JsonSyntax{root.error()});
  std::vector<std::expected<SpectralTable, FileFault>> tables;
  const auto* list = std::get_if<JsonValue::Array>(&root->data);
  if (list == nullptr || !list_allowed) {
    tables.push_back(table_of(*root, "", reverse_decreasing));
    return tables;
  }
  if (list->empty()) return std::unexpected(JsonEmptyList{});
  for (std::size_t i = 0; i < list->size(); ++i) {
    const JsonValue& element = (*list)[i];
    // Anything but objects means the file is not a list of spectra at all.
    if (!std::holds_alternative<JsonValue::Object>(element.data)) {
      return std::unexpected(
          JsonWrongType{place_of(element, "[" + std::to_string(i) + "]"), JsonKind::object});
    }
    tables.push_back(table_of(element, "[" + std::to_string(i) + "].", reverse_decreasing));
  }
  return tables;
}

}  // namespace spectrum_files::detail
