// Spreadsheets read as spectral tables: the same numbers from XLSX and ODS as from the sheet
// itself, sheets chosen by name, formulas by their cached values.

#include "spectrum_files/workbook.hpp"

#include <gtest/gtest.h>

#include "spectrum_files/read.hpp"
#include "workbook_fixtures.hpp"

namespace spectrum_files {
namespace {

using test::SheetFixture;

spectrum_files::SpectralTable table_of(const Sheet& sheet) {
  EXPECT_TRUE(sheet.text.has_value()) << (sheet.text ? "" : message(sheet.text.error()));
  spectrum_files::ReadOptions options;
  options.format = spectrum_files::FormatHint::delimited_text;
  options.reverse_decreasing = true;
  auto table = spectrum_files::read_spectral_table(sheet.text.value_or(""), options);
  EXPECT_TRUE(table.has_value()) << (table ? "" : spectrum_files::message(table.error()));
  return table.value_or(spectrum_files::SpectralTable{});
}

struct FormatCase {
  const char* name;
  WorkbookFormat format;
  std::string (*make)(const std::vector<SheetFixture>&);
};

class BothFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BothFormats, EveryNumberOfEverySheetArrivesUnchanged) {
  const auto rows = test::sample_rows(5);
  const std::vector<SheetFixture> sheets = {{"滤光片 filters", rows}, {"LEDs", rows}};
  const auto workbook = read_workbook(GetParam().make(sheets), GetParam().format);
  ASSERT_TRUE(workbook.has_value()) << message(workbook.error());
  ASSERT_EQ(workbook->size(), 2u);
  EXPECT_EQ((*workbook)[0].name, "滤光片 filters");
  EXPECT_EQ((*workbook)[1].name, "LEDs");
  const auto table = table_of((*workbook)[1]);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].name, "CF_G");
  EXPECT_EQ(table.columns[1].name, "LED 450");
  ASSERT_EQ(table.wavelengths_nm.size(), rows.size() - 1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(table.wavelengths_nm[i - 1], std::get<double>(rows[i][0]));
    EXPECT_EQ(table.columns[0].values[i - 1], std::get<double>(rows[i][1]));
    EXPECT_EQ(table.columns[1].values[i - 1], std::get<double>(rows[i][2]));
  }
}

TEST_P(BothFormats, SheetsAreChosenByNameAndAMissingOneNamesTheOthers) {
  const std::vector<SheetFixture> sheets = {{"A", test::sample_rows(10)},
                                            {"B", test::sample_rows(20)}};
  const std::vector<std::string> wanted = {"B", "C"};
  const auto workbook = read_workbook(GetParam().make(sheets), GetParam().format, wanted);
  ASSERT_TRUE(workbook.has_value());
  ASSERT_EQ(workbook->size(), 2u);
  EXPECT_EQ(table_of((*workbook)[0]).wavelengths_nm.size(), 21u);
  ASSERT_FALSE((*workbook)[1].text.has_value());
  EXPECT_EQ(message((*workbook)[1].text.error()), "没有名为 “C” 的工作表；工作簿中有：“A”、“B”");
}

INSTANTIATE_TEST_SUITE_P(Workbooks, BothFormats,
                         ::testing::Values(FormatCase{"xlsx", WorkbookFormat::xlsx, test::xlsx_of},
                                           FormatCase{"ods", WorkbookFormat::ods, test::ods_of}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Xlsx, FormulasCountAsTheirCachedValuesAndRichTextIsJoined) {
  const std::string strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>nm</t></si><si><r><t>CF</t></r><r><t>_B</t></r><rPh><t>x</t></rPh></si></sst>)";
  const std::string sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:C3"/><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>
<row r="2"><c r="A2"><v>380</v></c><c r="B2"><f>0.1*2</f><v>0.2</v></c></row>
<row r="3"><c r="A3"><v>780</v></c><c r="B3" t="inlineStr"><is><t>0.25</t></is></c><c r="C3"><f>B3*2</f></c></row>
</sheetData></worksheet>)";
  const auto workbook =
      read_workbook(test::xlsx_with_sheet_xml(sheet, strings), WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value()) << message(workbook.error());
  const Sheet& only = workbook->front();
  EXPECT_EQ(only.formulas_without_value, 1u);
  EXPECT_EQ(only.text.value(), "nm\tCF_B\n380\t0.2\n780\t0.25");
}

TEST(Ods, RepeatedCellsAndCellsBeforeTheTableAreKeptInPlace) {
  const std::string tables =
      R"(<table:table table:name="T"><table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>nm</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>b</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell/><table:table-cell office:value-type="float" office:value="500"/><table:table-cell table:number-columns-repeated="2" office:value-type="percentage" office:value="0.5"/></table:table-row></table:table>)";
  const auto workbook =
      read_workbook(test::ods_with_content(test::ods_content(tables)), WorkbookFormat::ods);
  ASSERT_TRUE(workbook.has_value()) << message(workbook.error());
  EXPECT_EQ(workbook->front().text.value(), "nm\ta\tb\n500\t0.5\t0.5\n500\t0.5\t0.5");
}

}  // namespace
}  // namespace spectrum_files
