#include "spectrum_text/table.hpp"

#include <cassert>
#include <cmath>

#include "spectrum_text/format.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_text {

std::string csv_cell(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (blank(text.front()) || blank(text.back())));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string table_number(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  return decimals >= 0 ? fixed(value, decimals) : shortest(value);
}

std::string csv_header(std::span<const TableColumn> columns) {
  std::string out;
  for (const TableColumn& column : columns) {
    if (&column != columns.data()) out += ',';
    // An empty name is written "" so that a reader still sees a cell in its place.
    out += column.name.empty() ? std::string("\"\"") : csv_cell(column.name);
  }
  return out;
}

std::string csv_row(std::span<const TableColumn> columns, std::span<const TableCell> cells) {
  assert(columns.size() == cells.size());
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    if (const auto* number = std::get_if<double>(&cells[i])) {
      out += table_number(*number, columns[i].decimals);
    } else if (const auto* flag = std::get_if<bool>(&cells[i])) {
      out += *flag ? "true" : "false";
    } else {
      out += csv_cell(std::get<std::string>(cells[i]));
    }
  }
  return out;
}

std::string json_line(std::span<const TableColumn> columns, std::span<const TableCell> cells) {
  assert(columns.size() == cells.size());
  std::string out = "{";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto* text = std::get_if<std::string>(&cells[i]);
    if (text != nullptr && text->empty()) continue;
    if (out.size() > 1) out += ',';
    out += write_json(nlohmann::json(std::string(columns[i].name)), JsonStyle::Compact);
    out += ':';
    if (const auto* number = std::get_if<double>(&cells[i])) {
      out += std::isfinite(*number) ? table_number(*number) : "null";
    } else if (const auto* flag = std::get_if<bool>(&cells[i])) {
      out += *flag ? "true" : "false";
    } else {
      out += write_json(nlohmann::json(*text), JsonStyle::Compact);
    }
  }
  return out + "}";
}

}  // namespace spectrum_text
