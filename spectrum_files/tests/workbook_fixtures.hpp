#pragma once
// Workbooks and archives the tests make themselves: XLSX through libxlsxwriter, ODS and hand-made
// archives through minizip, so every fixture shows in the test what it holds.

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace spectrum_files::test {

using CellValue = std::variant<std::monostate, double, std::string>;
using SheetRows = std::vector<std::vector<CellValue>>;
struct SheetFixture {
  std::string name;
  SheetRows rows;
};

// A ZIP archive of the entries, deflated, in the given order.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries);

// An XLSX workbook written by libxlsxwriter: numbers as numbers, strings as shared strings.
std::string xlsx_of(const std::vector<SheetFixture>& sheets);

// An ODS spreadsheet: mimetype and content.xml, one table per sheet, floats with office:value.
std::string ods_of(const std::vector<SheetFixture>& sheets);
// The content.xml around the given table elements, for hand-written tables.
std::string ods_content(const std::string& tables);
std::string ods_with_content(const std::string& content);

// A minimal XLSX around one hand-written worksheet part.
std::string xlsx_with_sheet_xml(const std::string& sheet_xml,
                                const std::string& shared_strings = "");

// Wavelength column and two named columns of a filter-like and an LED-like curve, 380..780 every
// `step` nm: the table every format test reads.
SheetRows sample_rows(int step_nm);

}  // namespace spectrum_files::test
