#pragma once
// The one table writer: columns described once (name, kind, digits), rows written from that
// description as CSV or as JSON lines. Every CSV and JSON-lines output of the programs goes
// through it, so a figure reads the same wherever it is shown.

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace spectrum_text {

enum class ColumnKind { number, flag, text };

struct TableColumn {
  std::string_view name;
  ColumnKind kind = ColumnKind::number;
  // Decimals a CSV cell shows; -1: the shortest form that reads back as the same double. JSON
  // lines always carry the shortest form.
  int decimals = -1;
};

// A cell's value; a number that is not finite is missing (an empty CSV cell, null in JSON).
using TableCell = std::variant<double, bool, std::string>;

// The CSV cell rule: a text is quoted when it holds a comma, a double quote, CR or LF, or has a
// blank or tab at either end (which readers trim); a quote inside is doubled. An empty text is an
// empty cell.
std::string csv_cell(std::string_view text);

// A number as every table writes it: spectrum_text::shortest (the shortest digits that read back
// as the same double, no exponent, whole numbers without a decimal point: "20", "0.5",
// "0.00001"), or spectrum_text::fixed with `decimals` ≥ 0. Empty when the number is not finite.
std::string table_number(double value, int decimals = -1);

// "name,name,…" (an empty name as "") and one row's cells, without a line end.
std::string csv_header(std::span<const TableColumn> columns);
std::string csv_row(std::span<const TableColumn> columns, std::span<const TableCell> cells);

// One row as a compact JSON object in column order; text cells that are empty are left out.
std::string json_line(std::span<const TableColumn> columns, std::span<const TableCell> cells);

}  // namespace spectrum_text
