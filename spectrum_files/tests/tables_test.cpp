// Tables in decreasing wavelength order, JSON documents of many spectra.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.hpp"

namespace spectrum_files::test {
namespace {

ReadOptions reversing(FormatHint hint = FormatHint::automatic) {
  ReadOptions options;
  options.format = hint;
  options.reverse_decreasing = true;
  return options;
}

struct OrderCase {
  const char* name;
  const char* increasing;
  const char* decreasing;
};

class Decreasing : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Decreasing, IsTheIncreasingTableWithANoteWhenAllowedAndRefusedOtherwise) {
  const auto expected = read(GetParam().increasing);
  ASSERT_TRUE(expected.has_value()) << error_text(expected);
  const auto reversed = read_spectral_table(GetParam().decreasing, reversing());
  ASSERT_TRUE(reversed.has_value()) << error_text(reversed);
  EXPECT_EQ(reversed->wavelengths_nm, expected->wavelengths_nm);
  ASSERT_EQ(reversed->columns.size(), expected->columns.size());
  for (std::size_t c = 0; c < expected->columns.size(); ++c) {
    EXPECT_TRUE(same_bits(expected->columns[c].values, reversed->columns[c].values));
    EXPECT_EQ(reversed->columns[c].name, expected->columns[c].name);
  }
  EXPECT_EQ(note_texts(reversed->notes).back(), "波长按递减顺序书写（780 到 380），已倒序为递增");
  EXPECT_FALSE(read(GetParam().decreasing).has_value()) << "refused unless asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Decreasing,
    ::testing::Values(OrderCase{"text", "nm,a,b\n380,1,-0\n500,2,5\n780,3,6\n",
                                "nm,a,b\n780,3,6\n500,2,5\n380,1,-0\n"},
                      OrderCase{"json", R"({"wavelengths": [380, 500, 780], "values": [1, 2, 3]})",
                                R"({"wavelengths": [780, 500, 380], "values": [3, 2, 1]})"},
                      OrderCase{
                          "json_spectra",
                          R"({"wavelengths": [380, 780], "spectra": {"a": [1, 2], "b": [3, 4]}})",
                          R"({"wavelengths": [780, 380], "spectra": {"a": [2, 1], "b": [4, 3]}})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepUpCase {
  const char* what;
  std::string text;
  std::string error;
};

// A step up in a table written downwards is told in the file's order: the later line (or
// element) does not go below the one written just before it, both named; the lines named hold
// the wavelengths the message gives them.
TEST(Decreasing, AStepUpIsReportedInTheOrderOfTheFile) {
  const std::vector<StepUpCase> cases = {
      {"step up", "nm,a\n780,1\n600,1\n650,1\n380,1\n",
       "第 4 行：波长 650 不小于第 3 行的 600（波长按递减顺序书写，必须一直递减）"},
      {"repeat", "nm,a\n780,1\n600,1\n600,2\n380,1\n",
       "第 4 行：波长 600 不小于第 3 行的 600（波长按递减顺序书写，必须一直递减）"},
      {"across a comment", "nm,a\n780,1\n600,1\n# rescan\n650,1\n380,1\n",
       "第 5 行：波长 650 不小于第 3 行的 600（波长按递减顺序书写，必须一直递减）"},
      {"last step", "nm,a\n780,1\n600,1\n500,1\n500,1\n",
       "第 5 行：波长 500 不小于第 4 行的 500（波长按递减顺序书写，必须一直递减）"},
      {"micrometres, as written", "um,a\n0.78,1\n0.6,1\n0.65,1\n0.38,1\n",
       "第 4 行：波长 0.65 不小于第 3 行的 0.6（波长按递减顺序书写，必须一直递减）"},
      {"json", R"({"wavelengths": [780, 600, 650, 380], "values": [1, 1, 1, 1]})",
       "wavelengths[2]（第 1 行第 31 列）：波长 650 不小于前一点的 600（波长按递减顺序书写，"
       "必须一直递减）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text(read_spectral_table(c.text, reversing())), c.error) << c.what;
  }
  // The increasing wording stays for a table written upwards.
  EXPECT_EQ(error_text(read_spectral_table("nm,a\n380,1\n650,1\n600,1\n780,1\n", reversing())),
            "第 4 行：波长 600 不大于上一行的 650（波长必须递增）");
}

TEST(JsonSpectra, NamedListsAreColumnsInDocumentOrder) {
  const auto table =
      read(R"({"wavelengths": [380, 780], "spectra": {"LED 450": [0, 1], "CF_G": [0.5, 0.5]}})");
  ASSERT_TRUE(table.has_value()) << error_text(table);
  ASSERT_EQ(table->columns.size(), 2u);
  EXPECT_EQ(table->columns[0].name, "LED 450");
  EXPECT_EQ(table->columns[1].values, (std::vector<double>{0.5, 0.5}));
}

TEST(JsonSpectra, RefusalsNameTheList) {
  EXPECT_EQ(error_text(read(R"({"wavelengths": [380, 780], "spectra": {"a": [1]}})")),
            "wavelengths 有 2 个值，spectra.a 有 1 个，个数必须相同");
  EXPECT_EQ(error_text(read(R"({"wavelengths": [380, 780], "spectra": [1, 2]})")),
            "JSON spectra（第 1 行第 45 列）：应为对象");
  EXPECT_EQ(error_text(read(R"({"wavelengths": [380, 780], "values": [1, 2], "spectra": {}})")),
            "JSON spectra（第 1 行第 59 列）：spectra 与 values 不能同时出现");
}

TEST(JsonLists, EachElementIsItsOwnTableOrItsOwnError) {
  const auto tables = read_spectral_tables(
      R"([{"name": "A", "wavelengths": [380, 780], "intensities": [1, 2]},
          {"name": "B", "wavelengths": [380, 500, 780], "intensities": [1, 2]}])",
      ReadOptions{"list.json", FormatHint::json});
  ASSERT_TRUE(tables.has_value()) << error_text(tables);
  ASSERT_EQ(tables->size(), 2u);
  ASSERT_TRUE((*tables)[0].has_value());
  EXPECT_EQ((*tables)[0]->columns[0].name, "A");
  EXPECT_EQ(error_text((*tables)[1]),
            "list.json：[1].wavelengths 有 3 个值，[1].intensities 有 2 个，个数必须相同");
}

TEST(JsonLists, AnEmptyListOrOneOfNumbersSpoilsTheFile) {
  EXPECT_EQ(error_text(read_spectral_tables("[]", ReadOptions{"l.json", FormatHint::json})),
            "l.json：JSON 是空列表：应为光谱对象的列表（至少一个）");
  EXPECT_EQ(error_text(read_spectral_tables("[{}, 3]", ReadOptions{"l.json", FormatHint::json})),
            "l.json：JSON [1]（第 1 行第 7 列）：应为对象");
  // One table, not a list: the same as read_spectral_table.
  const auto one = read_spectral_tables("nm,a\n380,1\n780,2\n", {});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->size(), 1u);
}

}  // namespace
}  // namespace spectrum_files::test
