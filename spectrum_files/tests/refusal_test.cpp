// Broken files, each refused with the message the user sees: where (line, cell, field) and what
// was expected.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.hpp"

namespace spectrum_files {
namespace {

using test::error_text;

struct Case {
  const char* what;
  std::string text;
  std::string error;
};

void expect_refusals(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(error_text(read_spectrum(c.text, {})), c.error) << c.what;
  }
}

TEST(Refusal, BrokenTextTables) {
  expect_refusals({
      {"empty", "", "文件为空：没有数据行"},
      {"blank lines and comments only", "\n  \n# 400,1\n\r\n", "文件为空：没有数据行"},
      {"a header without data", "wavelength,value\nnm,%\n",
       "文件有 2 行表头，但没有数据行（以数值开头的行）"},
      {"a repeated wavelength", "400,0.1\n455,0.2\n455,0.3\n",
       "第 3 行：波长 455 不大于上一行的 455（波长必须递增）"},
      {"a decreasing wavelength after a comment", "400,0.1\n# next scan\n390,0.2\n",
       "第 3 行：波长 390 不大于上一行的 400（波长必须递增）"},
      {"a negative wavelength", "nm,v\n-5,1\n10,2\n", "第 2 行：波长 -5 不是正数"},
      {"NaN", "400,0.1\n500,NaN\n", "第 2 行第 2 列：“NaN” 不是有限数值（NaN 与无穷大不可用）"},
      {"an infinite wavelength", "400,0.1\n-inf,0.2\n",
       "第 2 行第 1 列：“-inf” 不是有限数值（NaN 与无穷大不可用）"},
      {"a word among numbers", "400;0,1\n500;n/a\n", "第 2 行第 2 列：“n/a” 不是数值"},
      // The comma separates cells here, so a comma inside quotes is never a decimal comma.
      {"a quoted decimal comma in a comma-separated file", "nm,T\n400,0.1\n500,\"0,5\"\n",
       "第 3 行第 2 列：“0,5” 不是数值"},
      {"a number beyond double", "400,0.1\n500,1e999\n",
       "第 2 行第 2 列：数值 “1e999” 超出双精度浮点数的范围"},
      {"a number below double", "400,0.1\n500,1e-999\n",
       "第 2 行第 2 列：数值 “1e-999” 超出双精度浮点数的范围"},
      {"a row with a cell too many", "400,0.1\n500,0.2,0.3\n600,0.4\n",
       "第 2 行有 3 个单元格，应与第 1 行一样有 2 个"},
      {"a row with a cell too few", "wavelength\tvalue\n400\t0.1\n500\n",
       "第 3 行有 1 个单元格，应与第 2 行一样有 2 个"},
      {"an empty cell", "400,,0.1\n500,0.2,0.3\n", "第 1 行第 2 列：单元格为空"},
      {"an unclosed quote", "400,\"0.1\n500,0.2\n", "第 1 行第 2 列：引号未闭合"},
      {"one point", "wavelength,value\n400,0.1\n", "只有 1 个数据点，至少需要 2 个"},
      {"one value", "0.5\n", "只有 1 个数据点，至少需要 2 个"},
      {"a footer line", "400,0.1\n500,0.2\nEnd of data\n",
       "第 3 行第 1 列：“End of data” 不是数值"},
  });
}

TEST(Refusal, BrokenTm27Documents) {
  const std::string open = "<IESTM2714>\n<SpectralDistribution>\n";
  const std::string close = "</SpectralDistribution>\n</IESTM2714>\n";
  expect_refusals({
      {"another root", "<?xml version=\"1.0\"?>\n<Spectrum/>",
       "XML 根元素是 “Spectrum”，不是 IES TM-27-14 文档（应为 <IESTM2714>）"},
      {"no SpectralDistribution", "<IESTM2714>\n  <Header/>\n</IESTM2714>",
       "XML 第 1 行的 <IESTM2714> 缺少 <SpectralDistribution>"},
      {"no SpectralData", open + close, "XML 第 2 行的 <SpectralDistribution> 缺少 <SpectralData>"},
      {"no wavelength", open + "<SpectralData>1</SpectralData>\n" + close,
       "SpectralData（第 3 行）：缺少 wavelength 属性"},
      {"a wavelength that is not a number",
       open + "<SpectralData wavelength=\"400nm\">1</SpectralData>\n" + close,
       "SpectralData/@wavelength（第 3 行）：“400nm” 不是数值"},
      {"an empty value", open + "<SpectralData wavelength=\"400\"/>\n" + close,
       "SpectralData（第 3 行）：单元格为空"},
      {"decreasing wavelengths",
       open + "<SpectralData wavelength=\"500\">1</SpectralData>\n" +
           "<SpectralData wavelength=\"400\">2</SpectralData>\n" + close,
       "SpectralData/@wavelength（第 4 行）：波长 400 不大于前一点的 500（波长必须递增）"},
      {"an element left open", open + "<SpectralData wavelength=\"400\">1\n" + close,
       "XML 第 4 行：结束标签与开始标签不匹配（或标签未闭合）"},
      {"a broken attribute", open + "<SpectralData wavelength=400>1</SpectralData>\n" + close,
       "XML 第 3 行：属性格式错误"},
  });
}

TEST(Refusal, BrokenJsonSpectra) {
  expect_refusals({
      {"no values", "{\"wavelengths\": [400, 500]}",
       "JSON 缺少字段 intensities（或 values）（对象结束于第 1 行第 27 列）"},
      {"no wavelengths", "{\n\"values\": [1, 2]\n}",
       "JSON 缺少字段 wavelengths（对象结束于第 3 行第 1 列）"},
      {"wavelengths not a list", "{\"wavelengths\": 400, \"values\": [1]}",
       "JSON wavelengths（第 1 行第 20 列）：应为数组"},
      {"a null value", "{\"wavelengths\": [400, 500],\n \"values\": [1, null]}",
       "values[1]（第 2 行第 19 列）：“null” 不是数值"},
      {"a name that is not text", "{\"name\": 5, \"wavelengths\": [400, 500], \"values\": [1, 2]}",
       "JSON name（第 1 行第 11 列）：应为字符串"},
      {"both value keys",
       "{\"wavelengths\": [400, 500], \"values\": [1, 2], \"intensities\": [1, 2]}",
       "JSON intensities（第 1 行第 67 列）：intensities 与 values 不能同时出现"},
      {"lengths differ", "{\"wavelengths\": [400, 500], \"intensities\": [1, 2, 3]}",
       "wavelengths 有 2 个值，intensities 有 3 个，个数必须相同"},
      {"decreasing wavelengths", "{\"wavelengths\": [500,\n 400], \"values\": [1, 2]}",
       "wavelengths[1]（第 2 行第 5 列）：波长 400 不大于前一点的 500（波长必须递增）"},
      {"a syntax error", "{\"wavelengths\": [400, 500,]}",
       "JSON 解析失败：syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
       "literal at line 1 column 27"},
  });
  // Only an object starts with '{'; an array is JSON only when the caller says so.
  EXPECT_EQ(error_text(test::read("[1, 2]", FormatHint::json)),
            "JSON $（第 1 行第 6 列）：应为对象");
}

TEST(Refusal, ColumnsThatAreNotThere) {
  const std::string text = "nm,R,G,B\n380,1,2,3\n780,1,2,3\n";
  struct ColumnCase {
    const char* what;
    ColumnChoice column;
    std::string error;
  };
  for (const auto& c : std::vector<ColumnCase>{
           {"no choice among three",
            {},
            "文件有 3 个数值列（“R”、“G”、“B”），请按名称或序号（从 0 起）选择一列"},
           {"an index past the end", std::size_t{3},
            "列序号 3 超出范围：共 3 个数值列（序号从 0 起）：“R”、“G”、“B”"},
           {"an unknown name", std::string("W"), "没有名为 “W” 的列；可选：“R”、“G”、“B”"},
           {"a name differing in case", std::string("r"), "没有名为 “r” 的列；可选：“R”、“G”、“B”"},
       }) {
    SpectrumReadOptions options{
        {"rgb.csv", FormatHint::automatic}, c.column, SpectrumKind::emitter};
    EXPECT_EQ(error_text(read_spectrum(text, options)), "rgb.csv：" + c.error) << c.what;
  }
}

}  // namespace
}  // namespace spectrum_files
