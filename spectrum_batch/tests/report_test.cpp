// The three forms of the report hold the same rows: CSV as written, XLSX read back with the
// product's own workbook reader, JSON parsed.

#include "spectrum_batch/report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "spectrum_display/cct.hpp"
#include "spectrum_files/workbook.hpp"

namespace spectrum_batch {
namespace {

// One batch with the three outcomes the tests need: a filter without a limit (ok), an emitter
// whose 450 nm peak misses 440–445 nm (fail) and a file that could not be read (error). The comma
// in the first column name makes the CSV writer quote it.
BatchReport sample_report() {
  std::string text = "nm,\"CF, green\",LED\n";
  for (int nm = 380; nm <= 780; nm += 5) {
    // The filter passes 505 to 555 nm, as both comparisons are strict on a 5 nm step; the LED
    // column is a single line at 450 nm.
    text += std::to_string(nm) + "," + (nm > 500 && nm < 560 ? "0.8" : "0.05") + "," +
            (nm == 450 ? "1" : "0") + "\n";
  }
  const std::vector<InputFile> files = {{"a.csv", text, {}}, {"b.csv", "", "gone"}};
  BatchOptions options;
  options.limits = read_limits(R"({"LED": {"peak_nm": [440, 445]}})").value();
  return run_batch(files, options);
}

// Takes only text ended by a newline, so an unterminated last line would be missing from the
// count. Quotes are not interpreted: a line break inside a cell would split it.
std::vector<std::string> csv_lines(const std::string& csv) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(csv.substr(start, end - start));
  }
  return lines;
}

TEST(Csv, OneHeaderRowOneRowPerSpectrumNumbersToTheirDigits) {
  const BatchReport report = sample_report();
  const std::string csv = csv_report(report);
  const auto lines = csv_lines(csv);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with(
      "file,sheet,column,class,class_rule,status,reason,x,y,u_prime,v_prime,luminous_transmittance,"
      "dominant_nm,complementary_nm,purity,peak_nm,"));
  // The empty fields are the sheet, which a CSV input does not have, and the reason, which a row
  // that is ok leaves blank.
  EXPECT_TRUE(lines[1].starts_with("a.csv,,\"CF, green\",filter,column_name,ok,,0.")) << lines[1];
  EXPECT_TRUE(
      lines[2].starts_with("a.csv,,LED,emitter,fallback,fail,峰值波长 450 nm 不在 440–445 nm 内,"))
      << lines[2];
  // An error row still has every column, the figures left empty, so its message lands in the last
  // one.
  EXPECT_EQ(lines[3], "b.csv,,,,,error,,,,,,,,,,,,,,,,,,,,,,,,,,无法读取文件：gone");
  const ReportTable table = report_table(report);
  const auto x = std::ranges::find(table.header, "x") - table.header.begin();
  EXPECT_EQ(table.rows[0][static_cast<std::size_t>(x)].text.size(), 7u) << "five decimals: 0.xxxxx";
}

// Keeps empty cells, so a cell's index stays its column: "a,,b" gives three cells, and n
// separators give n + 1. An empty line gives one empty cell.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == separator) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

TEST(Xlsx, HoldsTheCsvCellsWithNumbersAsNumbers) {
  const BatchReport report = sample_report();
  const auto bytes = xlsx_report(report);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  const auto workbook = spectrum_files::read_workbook(*bytes, spectrum_files::WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value()) << spectrum_files::message(workbook.error());
  ASSERT_TRUE(workbook->front().text.has_value());
  const auto lines = split(*workbook->front().text, '\n');
  const ReportTable table = report_table(report);
  // One line per row plus the header. The reader's text must not end in a newline, since split
  // would then add an empty last line.
  ASSERT_EQ(lines.size(), table.rows.size() + 1);
  EXPECT_EQ(split(lines[0], '\t'), table.header);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto cells = split(lines[r + 1], '\t');
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      const ReportCell& expected = table.rows[r][c];
      // A line read back may have fewer cells than the table; those past its end count as empty.
      const std::string got = c < cells.size() ? cells[c] : std::string();
      // Numbers are compared by value because a workbook stores no trailing zeros: "50.00" may
      // come back as "50".
      if (expected.number) {
        EXPECT_EQ(std::strtod(got.c_str(), nullptr), std::strtod(expected.text.c_str(), nullptr))
            << table.header[c] << " of row " << r;
      } else {
        // The sheet reader quotes a cell holding a quote; these cells hold none.
        EXPECT_EQ(got, expected.text) << table.header[c] << " of row " << r;
      }
    }
  }
}

// Past a sheet's rows the report goes on on the next sheet, under the header, nothing lost; the
// limit is the sheet's 1 048 576 rows (here two rows a sheet, to keep the test small).
TEST(Xlsx, RowsPastASheetGoOnOnTheNextSheet) {
  const BatchReport report = sample_report();
  const ReportTable table = report_table(report);
  ASSERT_EQ(table.rows.size(), 3u);
  // Three rows at two a sheet must give two sheets, holding two rows and one.
  const auto bytes = xlsx_report(report, 2);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  const auto workbook = spectrum_files::read_workbook(*bytes, spectrum_files::WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value()) << spectrum_files::message(workbook.error());
  ASSERT_EQ(workbook->size(), 2u);
  // The first sheet keeps the plain name; numbering starts with the second.
  EXPECT_EQ((*workbook)[0].name, "lumora-batch");
  EXPECT_EQ((*workbook)[1].name, "lumora-batch 2");
  std::vector<std::string> rows;  // file#column of every row, sheet after sheet
  for (const auto& sheet : *workbook) {
    ASSERT_TRUE(sheet.text.has_value()) << sheet.name;
    const auto lines = split(*sheet.text, '\n');
    EXPECT_EQ(split(lines[0], '\t'), table.header) << sheet.name;
    for (std::size_t l = 1; l < lines.size(); ++l) {
      const auto cells = split(lines[l], '\t');
      // File and column name together tell the three rows apart; the unreadable file has no column
      // and gives "b.csv#".
      rows.push_back(cells[0] + "#" + cells[2]);
    }
  }
  std::vector<std::string> expected;
  for (const auto& row : table.rows) expected.push_back(row[0].text + "#" + row[2].text);
  // Comparing the joined list catches a row lost, repeated or out of order where one sheet ends
  // and the next begins.
  EXPECT_EQ(rows, expected);
  // With a limit of 3 all rows fit on one sheet, so the limit does not count the header, and an
  // exactly full sheet starts no empty one after it.
  EXPECT_EQ(
      spectrum_files::read_workbook(*xlsx_report(report, 3), spectrum_files::WorkbookFormat::xlsx)
          ->size(),
      1u);
}

TEST(Json, TheSameRowsAtFullPrecisionWithTheWarnings) {
  const BatchReport report = sample_report();
  const auto document = nlohmann::json::parse(json_report(report));
  // sample_report sets no illuminant, so this is the default.
  EXPECT_EQ(document["illuminant"]["name"], "D65");
  EXPECT_EQ(document["summary"]["rows"], 3);
  EXPECT_EQ(document["summary"]["errors"], 1);
  // The unreadable file counts under errors only; failed counts the LED that missed its limit.
  EXPECT_EQ(document["summary"]["failed"], 1);
  const auto& rows = document["rows"];
  ASSERT_EQ(rows.size(), 3u);
  // Compared exactly: JSON must carry the double unrounded, where the table's x has five decimals.
  EXPECT_EQ(rows[0]["x"].get<double>(), report.rows[0].filter->xy.x);
  EXPECT_EQ(rows[1]["reasons"][0], "峰值波长 450 nm 不在 440–445 nm 内");
  // A figure that does not apply to an emitter is null here, where the table has an empty cell.
  EXPECT_TRUE(rows[1]["luminous_transmittance"].is_null());
  EXPECT_EQ(rows[2]["error"], "无法读取文件：gone");
}

// CIE ILV 17-23-068, Note 1: no CCT beyond |Duv| 0.05. A green LED lies far above the locus, a
// warm white LED on it: both keep their Duv, only the white a CCT.
TEST(Emitters, ALightFarFromThePlanckianLocusHasDuvButNoCct) {
  std::string text = "nm,green,white\n";
  for (int nm = 380; nm <= 780; nm += 5) {
    const double green = std::exp(-0.5 * std::pow((nm - 530) / 12.0, 2));
    // The Planck spectrum is indexed in 1 nm steps from 380 nm, so 450 nm is element 70.
    const double white =
        spectrum_display::planck_spectrum(3000)[static_cast<std::size_t>(nm - 380)];
    text += std::to_string(nm) + "," + std::to_string(green) + "," + std::to_string(white) + "\n";
  }
  BatchOptions options;
  // Both columns must be computed as emitters whatever their names, since the assertions read
  // emitter figures from each row.
  options.mode = ClassMode::emitters;
  const BatchReport report = run_batch(std::vector<InputFile>{{"leds.csv", text, {}}}, options);
  const ReportTable table = report_table(report);
  // An unknown name would give the header's size, an index past the end of every row, so the names
  // must match the header exactly.
  const auto column = [&](std::string_view name) {
    return static_cast<std::size_t>(std::ranges::find(table.header, name) - table.header.begin());
  };
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][column("cct_k")].text, "");
  EXPECT_GT(std::stod(table.rows[0][column("duv")].text), 0.05);
  // The tolerance of 5 K leaves room for what the input loses: samples 5 nm apart, written by
  // std::to_string with six decimals.
  EXPECT_NEAR(std::stod(table.rows[1][column("cct_k")].text), 3000, 5);
  EXPECT_LT(std::abs(std::stod(table.rows[1][column("duv")].text)), 1e-3);

  const auto rows = nlohmann::json::parse(json_report(report))["rows"];
  EXPECT_TRUE(rows[0]["cct_k"].is_null());
  // The Duv is stored in the same cct record even when the CCT itself is withheld, so that record
  // must not be dropped for lights far from the locus.
  EXPECT_EQ(rows[0]["duv"].get<double>(), report.rows[0].emitter->cct->duv);
}

// The datasheet columns come only when asked for, after the number columns, filled for emitters
// and empty for filters, the same figures in every form; an emitter with no light below 700 nm
// keeps its other figures and says why it has no blue shares.
TEST(Datasheet, ColumnsOnlyWhenAskedForAndTheSameInEveryForm) {
  // Listed in the order the columns must have; the loop over header positions below depends on it.
  const std::string datasheet_names[] = {"melanopic_elr_mw_per_lm",
                                         "melanopic_der",
                                         "melanopic_edl_cd_m2",
                                         "blue_light_ratio_percent",
                                         "harmful_blue_share_percent",
                                         "white_reference",
                                         "white_delta_uv",
                                         "white_jncd"};
  const BatchReport plain = sample_report();
  for (const auto& name : datasheet_names) {
    EXPECT_EQ(std::ranges::count(report_table(plain).header, name), 0) << name;
    // Searches the whole JSON text, so the name must appear neither as a row key nor at the top
    // level.
    EXPECT_FALSE(json_report(plain).contains(name)) << name;
  }

  std::string text = "nm,CF_G,LED,deep red\n";
  for (int nm = 380; nm <= 780; nm += 5) {
    // The LED column has equal lines at 450 and 600 nm. The deep red one has a single line at 720
    // nm, outside the 380–700 nm range of the blue shares but still within the spectrum.
    text += std::to_string(nm) + "," + (nm > 500 && nm < 560 ? "0.8" : "0.05") + "," +
            (nm == 450 || nm == 600 ? "1" : "0") + "," + (nm == 720 ? "1" : "0") + "\n";
  }
  BatchOptions options;
  // D50 and 200 cd/m² are both given so that every datasheet column appears; the luminance is
  // taken away again at the end.
  options.datasheet = DatasheetRequest{spectrum_display::ReferenceWhite::d50, 200.0};
  const BatchReport report = run_batch(std::vector<InputFile>{{"a.csv", text, {}}}, options);
  ASSERT_EQ(report.rows.size(), 3u);
  const ReportTable table = report_table(report);
  // A missing name is recorded as a failure, but the index returned is then past the last column.
  const auto column = [&](std::string_view name) {
    const auto at = std::ranges::find(table.header, name);
    EXPECT_NE(at, table.header.end()) << name;
    return static_cast<std::size_t>(at - table.header.begin());
  };
  // In this order, right after the columns every report has.
  const auto first = column("covered_last_nm") + 1;
  for (std::size_t i = 0; i < std::size(datasheet_names); ++i) {
    EXPECT_EQ(table.header[first + i], datasheet_names[i]);
  }
  // Row 0 is the filter: it has the columns, as all rows share one header, but no values in them.
  for (const auto& name : datasheet_names) EXPECT_EQ(table.rows[0][column(name)].text, "") << name;
  const auto& led = table.rows[1];
  // Two equal lines at 450 and 600 nm: half the light blue, all of that in 415–455 nm.
  EXPECT_EQ(led[column("blue_light_ratio_percent")].text, "50.00");
  EXPECT_EQ(led[column("harmful_blue_share_percent")].text, "100.00");
  EXPECT_EQ(led[column("white_reference")].text, "D50");
  const auto& figures = *report.rows[1].emitter->datasheet;
  // EDL is the melanopic DER times the luminance, rounded to one decimal: a DER of 0.5 at 200
  // cd/m² would give 100.0. The product is taken from the unrounded DER, not from the table's
  // cell.
  EXPECT_EQ(std::stod(led[column("melanopic_edl_cd_m2")].text),
            std::round(figures.alpha_opic->melanopic_der * 200 * 10) / 10);
  // One JNCD is a colour difference of 0.004. Both cells are already rounded, so the quotient is
  // only near, not equal.
  EXPECT_NEAR(std::stod(led[column("white_jncd")].text),
              std::stod(led[column("white_delta_uv")].text) / 0.004, 0.01);
  const auto& red = table.rows[2];
  EXPECT_EQ(red[column("blue_light_ratio_percent")].text, "");
  EXPECT_NE(red[column("melanopic_der")].text, "");
  // The whole list is compared, so the missing blue shares must give exactly this one warning.
  EXPECT_EQ(report.rows[2].warnings, std::vector<std::string>{"380–700 nm 没有光，无蓝光比例"});

  const auto document = nlohmann::json::parse(json_report(report));
  EXPECT_EQ(document["white_reference"]["name"], "D50");
  EXPECT_EQ(document["white_reference"]["x"], 0.3457);
  EXPECT_EQ(document["luminance_cd_m2"], 200.0);
  const auto& rows = document["rows"];
  // The JSON figures equal the computed doubles exactly; only the table cells are rounded.
  EXPECT_EQ(rows[1]["melanopic_der"].get<double>(), figures.alpha_opic->melanopic_der);
  EXPECT_EQ(rows[1]["white_jncd"].get<double>(), figures.from_reference.jncd);
  EXPECT_TRUE(rows[0]["white_reference"].is_null());
  EXPECT_TRUE(rows[2]["blue_light_ratio_percent"].is_null());

  // The workbook carries the same header, the reference white as text, DER as a number.
  const auto bytes = xlsx_report(report);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  const auto workbook = spectrum_files::read_workbook(*bytes, spectrum_files::WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value() && workbook->front().text.has_value());
  const auto sheet_lines = split(*workbook->front().text, '\n');
  ASSERT_EQ(sheet_lines.size(), 4u);
  EXPECT_EQ(split(sheet_lines[0], '\t'), table.header);
  const auto led_cells = split(sheet_lines[2], '\t');
  EXPECT_EQ(led_cells[column("white_reference")], "D50");
  EXPECT_EQ(std::stod(led_cells[column("melanopic_der")]),
            std::stod(led[column("melanopic_der")].text));

  // Without a luminance there is no EDL column.
  options.datasheet->luminance_cd_m2.reset();
  const ReportTable without =
      report_table(run_batch(std::vector<InputFile>{{"a.csv", text, {}}}, options));
  EXPECT_EQ(std::ranges::count(without.header, "melanopic_edl_cd_m2"), 0);
  // Only the EDL needs the luminance; the DER is a ratio and stays.
  EXPECT_EQ(std::ranges::count(without.header, "melanopic_der"), 1);
}

}  // namespace
}  // namespace spectrum_batch
