// Reading the three forms into a table: layouts of text tables, headers and units, µm, one-column
// lists, TM-27 XML and JSON, and how the form is chosen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.hpp"

namespace spectrum_files {
namespace {

using test::error_text;
using test::note_texts;
using test::read;

struct Layout {
  const char* what;
  std::string text;
  std::string name;                // of the value column
  std::vector<std::string> notes;  // what the reader says it did
};

TEST(ReadText, EveryLayoutOfTheSameTableGivesTheSameNumbers) {
  const std::string comma_note = "以逗号为小数点读取数值（分隔符为分号）";
  const std::vector<Layout> layouts = {
      {"CSV with a header", "wavelength,value\n400,0.1\n500,0.25\n600,0.5\n", "value", {}},
      {"TSV", "wavelength\tvalue\n400\t0.1\n500\t0.25\n600\t0.5\n", "value", {}},
      {"semicolons and decimal commas",
       "wavelength;value\n400;0,1\n500;0,25\n600;0,5\n",
       "value",
       {comma_note}},
      {"decimal commas between blanks",
       "400 0,1\n500 0,25\n600   0,5\n",
       "列2",
       {"以逗号为小数点读取数值（分隔符为空白）"}},
      {"tabs with decimal commas",
       "400\t0,1\n500\t0,25\n600\t0,5\n",
       "列2",
       {"以逗号为小数点读取数值（分隔符为制表符）"}},
      {"white space, tabs and spaces mixed", "  400   0.1\n500\t0.25  \n600 0.5", "列2", {}},
      {"comma and a space", "400, 0.1\n500, 0.25\n600, 0.5\n", "列2", {}},
      {"byte order mark, CR LF, comments and blank lines",
       "\xEF\xBB\xBF# exported by the spectrometer\r\nwavelength,value\r\n\r\n400,0.1\r\n"
       "  # a remark between rows\r\n500,0.25\r\n600,0.5",
       "value",
       {}},
      {"lone CR line ends", "wavelength,value\r400,0.1\r500,0.25\r600,0.5\r", "value", {}},
      {"quoted cells and trailing separators",
       "\"wavelength\",\"value\",\n\"400\",\"0.1\",\n500,0.25,\n600,0.5,,\n",
       "value",
       {}},
      {"a leading plus", "+400,+0.1\n500,0.25\n600,0.5\n", "列2", {}},
  };
  for (const auto& layout : layouts) {
    const auto table = read(layout.text);
    ASSERT_TRUE(table) << layout.what << ": " << error_text(table);
    EXPECT_EQ(table->format, FileFormat::delimited_text) << layout.what;
    EXPECT_EQ(table->wavelengths_nm, (std::vector<double>{400, 500, 600})) << layout.what;
    ASSERT_EQ(table->columns.size(), 1u) << layout.what;
    EXPECT_EQ(table->columns[0].name, layout.name) << layout.what;
    EXPECT_EQ(table->columns[0].values, (std::vector<double>{0.1, 0.25, 0.5})) << layout.what;
    EXPECT_FALSE(table->evenly_spread) << layout.what;
    EXPECT_EQ(note_texts(table->notes), layout.notes) << layout.what;
  }
}

TEST(ReadText, HeaderLinesNameTheColumnsAndAUnitLineGivesTheirUnits) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> units;
  };
  const std::vector<Case> cases = {
      {"units in brackets",
       "Wavelength (nm);T (%);Power [W/nm]\n400;1;2\n500;3;4\n",
       {"T (%)", "Power [W/nm]"},
       {"%", "W/nm"}},
      {"a unit line under the names",
       "wavelength,CF_R,CF_G\nnm,%,T\n400,1,2\n500,3,4\n",
       {"CF_R", "CF_G"},
       {"%", "T"}},
      {"a unit line in brackets",
       "λ\tR\tG\n[nm]\t[%]\t[%]\n400\t1\t2\n500\t3\t4\n",
       {"R", "G"},
       {"%", "%"}},
      {"a title above the header is not a header",
       "LED report, panel A, 2026\nwavelength,a,b\n400,1,2\n500,3,4\n",
       {"a", "b"},
       {"", ""}},
      {"a unit line alone names the columns",
       "nm,%,intensity\n400,1,2\n500,3,4\n",
       {"%", "intensity"},
       {"", ""}},
      {"a header cell left empty", "wavelength,,b\n400,1,2\n500,3,4\n", {"列2", "b"}, {"", ""}},
      {"no header", "400 1 2\n500 3 4\n", {"列2", "列3"}, {"", ""}},
  };
  for (const auto& c : cases) {
    const auto table = read(c.text);
    ASSERT_TRUE(table) << c.what << ": " << error_text(table);
    std::vector<std::string> names;
    std::vector<std::string> units;
    for (const auto& column : table->columns) {
      names.push_back(column.name);
      units.push_back(column.unit);
    }
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(units, c.units) << c.what;
  }
}

TEST(ReadText, EveryValueColumnIsKeptInFileOrder) {
  const auto table = read("nm,a,b,c\n400,1,2,3\n500,4,5,6\n600,7,8,9\n");
  ASSERT_TRUE(table) << error_text(table);
  ASSERT_EQ(table->columns.size(), 3u);
  EXPECT_EQ(table->columns[0].values, (std::vector<double>{1, 4, 7}));
  EXPECT_EQ(table->columns[1].values, (std::vector<double>{2, 5, 8}));
  EXPECT_EQ(table->columns[2].values, (std::vector<double>{3, 6, 9}));
}

TEST(ReadText, MicrometresBecomeNanometresByMovingTheDecimalPoint) {
  const std::string from_header = "波长单位为 µm（据表头），已换算为 nm";
  const std::string from_values = "波长均小于 10，按 µm 读取并换算为 nm";
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> nm;
    std::vector<std::string> notes;
  };
  // 0.3801 * 1000 in double arithmetic is 380.09999999999997; the decimal 0.3801 µm is 380.1 nm.
  const std::vector<Case> cases = {
      {"µm in the header", "Wavelength (µm),I\n0.3801,1\n0.781,2\n", {380.1, 781}, {from_header}},
      {"um in the header", "wavelength_um\tI\n0.3801\t1\n0.781\t2\n", {380.1, 781}, {from_header}},
      {"µm (Greek mu) on a unit line",
       "λ,I\nμm,a.u.\n0.3801,1\n0.781,2\n",
       {380.1, 781},
       {from_header}},
      {"µm saved as Latin-1",
       "Wavelength (\xB5m),I\n0.3801,1\n0.781,2\n",
       {380.1, 781},
       {from_header}},
      {"every wavelength below 10", "0.3801 1\n0.781 2\n", {380.1, 781}, {from_values}},
      {"with exponents", "3.801E-1,1\n7.81e-1,2\n", {380.1, 781}, {from_values}},
      {"with a decimal comma",
       "0,3801;1\n0,781;2\n",
       {380.1, 781},
       {"以逗号为小数点读取数值（分隔符为分号）", from_values}},
      {"nm in the header wins over small values", "Wavelength (nm),I\n1,1\n2,2\n", {1, 2}, {}},
      {"10 nm and above stay nm", "9.5,1\n10,2\n", {9.5, 10}, {}},
  };
  for (const auto& c : cases) {
    const auto table = read(c.text);
    ASSERT_TRUE(table) << c.what << ": " << error_text(table);
    EXPECT_EQ(table->wavelengths_nm, c.nm) << c.what;
    EXPECT_EQ(note_texts(table->notes), c.notes) << c.what;
  }
}

TEST(ReadText, OneColumnOrOneRowOfValuesIsSpreadFrom380To780) {
  struct Case {
    const char* what;
    std::string text;
    std::string name;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"one column", "0\n1\n2\n3\n4\n", "列1",
       "读入 5 个数值（一列，无波长），按等间隔覆盖 380–780 nm"},
      {"one column under a header of several words", "Relative intensity (a.u.)\n0\n1\n2\n3\n4\n",
       "Relative intensity (a.u.)", "读入 5 个数值（一列，无波长），按等间隔覆盖 380–780 nm"},
      {"one row", "0, 1, 2, 3, 4\n", "列1",
       "读入 5 个数值（一行，无波长），按等间隔覆盖 380–780 nm"},
  };
  for (const auto& c : cases) {
    const auto table = read(c.text);
    ASSERT_TRUE(table) << c.what << ": " << error_text(table);
    EXPECT_TRUE(table->evenly_spread) << c.what;
    EXPECT_EQ(table->wavelengths_nm, (std::vector<double>{380, 480, 580, 680, 780})) << c.what;
    ASSERT_EQ(table->columns.size(), 1u);
    EXPECT_EQ(table->columns[0].name, c.name) << c.what;
    EXPECT_EQ(table->columns[0].values, (std::vector<double>{0, 1, 2, 3, 4})) << c.what;
    EXPECT_EQ(note_texts(table->notes), std::vector<std::string>{c.note}) << c.what;
  }
  // Two values in a row are one point, not a list.
  EXPECT_EQ(error_text(read("450, 0.5\n")), "只有 1 个数据点，至少需要 2 个");
}

TEST(ReadTm27, ReadsDescriptionQuantityAndDataWithOrWithoutNamespacePrefix) {
  const std::string plain =
      "<?xml version=\"1.0\"?>\n"
      "<IESTM2714 xmlns=\"http://www.ies.org/iestm2714\" version=\"1.0\">\n"
      "  <Header><Manufacturer>X</Manufacturer>\n"
      "    <Description>\n  Red filter &amp; film\n  </Description></Header>\n"
      "  <SpectralDistribution>\n"
      "    <SpectralQuantity> transmittance </SpectralQuantity>\n"
      "    <SpectralData wavelength=\" 400 \"> 0.5 </SpectralData>\n"
      "    <SpectralData wavelength=\"500.5\"><![CDATA[0.75]]></SpectralData>\n"
      "    <!-- a remark -->\n"
      "    <SpectralData wavelength=\"6e2\">1e-1</SpectralData>\n"
      "  </SpectralDistribution>\n"
      "</IESTM2714>\n";
  const std::string prefixed =
      "<tm:IESTM2714 xmlns:tm=\"http://www.ies.org/iestm2714\">"
      "<tm:Header><tm:CatalogNumber>RF-1</tm:CatalogNumber></tm:Header>"
      "<tm:SpectralDistribution>"
      "<tm:SpectralData tm:wavelength=\"400\">0.5</tm:SpectralData>"
      "<tm:SpectralData tm:wavelength=\"500.5\">0.75</tm:SpectralData>"
      "<tm:SpectralData tm:wavelength=\"600\">0.1</tm:SpectralData>"
      "</tm:SpectralDistribution></tm:IESTM2714>";
  struct Case {
    const char* what;
    const std::string& text;
    std::string name;
    std::string quantity;
  };
  for (const auto& c : {Case{"default namespace", plain, "Red filter & film", "transmittance"},
                        Case{"prefixed, catalogue number as name", prefixed, "RF-1", ""}}) {
    const auto table = read(c.text);
    ASSERT_TRUE(table) << c.what << ": " << error_text(table);
    EXPECT_EQ(table->format, FileFormat::tm27_xml);
    EXPECT_EQ(table->name, c.name) << c.what;
    EXPECT_EQ(table->quantity, c.quantity) << c.what;
    EXPECT_EQ(table->wavelengths_nm, (std::vector<double>{400, 500.5, 600})) << c.what;
    ASSERT_EQ(table->columns.size(), 1u);
    EXPECT_EQ(table->columns[0].name, c.name) << c.what;
    EXPECT_EQ(table->columns[0].values, (std::vector<double>{0.5, 0.75, 0.1})) << c.what;
  }
}

TEST(ReadJson, ReadsTheAssetFormAndTheValuesForm) {
  struct Case {
    const char* what;
    std::string text;
    std::string name;  // of the table; the column is named after it, else after the key
    std::string column;
  };
  const std::vector<Case> cases = {
      {"asset", R"({"name": "CF_R", "description": "red filter", "wavelengths": [400, 500, 600],
                    "intensities": [0.5, 0.75, 0.1]})",
       "CF_R", "CF_R"},
      {"asset without a name", R"({"description": "红色滤光片", "wavelengths": [400, 500, 600],
                                   "intensities": [0.5, 0.75, 0.1]})",
       "红色滤光片", "红色滤光片"},
      {"values, other members ignored",
       R"({"values": [0.5, 0.75, 0.1], "unit": "W/nm", "wavelengths": [400, 500, 600]})", "",
       "values"},
  };
  for (const auto& c : cases) {
    const auto table = read(c.text);
    ASSERT_TRUE(table) << c.what << ": " << error_text(table);
    EXPECT_EQ(table->format, FileFormat::json);
    EXPECT_EQ(table->name, c.name) << c.what;
    EXPECT_EQ(table->wavelengths_nm, (std::vector<double>{400, 500, 600})) << c.what;
    ASSERT_EQ(table->columns.size(), 1u);
    EXPECT_EQ(table->columns[0].name, c.column) << c.what;
    EXPECT_EQ(table->columns[0].values, (std::vector<double>{0.5, 0.75, 0.1})) << c.what;
  }
}

TEST(ReadFormat, ContentDecidesUnlessTheCallerNamesTheForm) {
  struct Case {
    std::string_view file_name;
    FormatHint hint;
  };
  for (const auto& c :
       {Case{"led.csv", FormatHint::delimited_text}, Case{"LED.TSV", FormatHint::delimited_text},
        Case{"a.txt", FormatHint::delimited_text}, Case{"a.dat", FormatHint::delimited_text},
        Case{"a.asc", FormatHint::delimited_text}, Case{"filter.spdx", FormatHint::tm27_xml},
        Case{"filter.Xml", FormatHint::tm27_xml}, Case{"cf_r.json", FormatHint::json},
        Case{"spectrum", FormatHint::automatic}, Case{"csv", FormatHint::automatic}}) {
    EXPECT_EQ(format_from_extension(c.file_name), c.hint) << c.file_name;
  }
  const std::string xml =
      "<IESTM2714><SpectralDistribution><SpectralData wavelength=\"400\">1</SpectralData>"
      "<SpectralData wavelength=\"500\">2</SpectralData></SpectralDistribution></IESTM2714>";
  EXPECT_TRUE(read("\n  " + xml));
  EXPECT_EQ(error_text(read(xml, FormatHint::delimited_text)),
            "文件有 1 行表头，但没有数据行（以数值开头的行）");
  EXPECT_EQ(
      error_text(read("400,1\n500,2\n", FormatHint::json)),
      "JSON 解析失败：syntax error while parsing value - unexpected ','; expected end of input "
      "at line 1 column 4");
  EXPECT_EQ(error_text(read("400,1\n500,2\n", FormatHint::tm27_xml)), "XML 第 3 行：没有根元素");
}

}  // namespace
}  // namespace spectrum_files
