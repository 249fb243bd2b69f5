#include "spectrum_text/table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace spectrum_text {
namespace {

TEST(CsvCell, QuotesWhatAReaderWouldOtherwiseSplitOrTrim) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" lead", "\" lead\""},
      {"trail\t", "\"trail\t\""},
      {"in side", "in side"},
      {"色度", "色度"},
  };
  for (const auto& [text, cell] : cases) EXPECT_EQ(csv_cell(text), cell) << text;
}

TEST(TableNumber, OneFormForEveryTable) {
  EXPECT_EQ(table_number(20.0), "20");  // whole numbers without ".0"
  EXPECT_EQ(table_number(0.1), "0.1");
  EXPECT_EQ(table_number(-0.0), "-0");
  EXPECT_EQ(table_number(1e-5), "0.00001");  // no exponent, which spreadsheets misread
  EXPECT_EQ(table_number(0.30000000000000004), "0.30000000000000004");  // reads back the same
  EXPECT_EQ(table_number(2.345, 2), "2.35");
  EXPECT_EQ(table_number(NAN), "");
  EXPECT_EQ(table_number(INFINITY, 3), "");
}

TEST(TableRows, CsvAndJsonLinesComeFromTheSameDescription) {
  const TableColumn columns[] = {{"name", ColumnKind::text},
                                 {"x", ColumnKind::number, 4},
                                 {"ok", ColumnKind::flag},
                                 {"cct_k", ColumnKind::number},
                                 {"error", ColumnKind::text}};
  const TableCell cells[] = {std::string("LED, 450"), 0.312712, true, NAN, std::string()};
  EXPECT_EQ(csv_header(columns), "name,x,ok,cct_k,error");
  const TableColumn odd_names[] = {{"a,b", ColumnKind::text}, {"", ColumnKind::text}};
  EXPECT_EQ(csv_header(odd_names), "\"a,b\",\"\"");
  EXPECT_EQ(csv_row(columns, cells), "\"LED, 450\",0.3127,true,,");
  const std::string line = json_line(columns, cells);
  EXPECT_EQ(line, R"({"name":"LED, 450","x":0.312712,"ok":true,"cct_k":null})");
  EXPECT_TRUE(nlohmann::json::accept(line));
}

}  // namespace
}  // namespace spectrum_text
