// Writing CSV and TM-27 XML: the layout, names that need quoting or escaping, refusals, and the
// round trip through the reader to the same doubles, bit for bit.

#include "spectrum_files/write.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "helpers.hpp"

namespace spectrum_files {
namespace {

using spectrum_grid::count;
using test::error_text;
using test::read;
using test::same_bits;
using Values = std::array<double, count>;

// Doubles that a careless writer loses: -0, subnormals, the extremes, 0.1 + 0.2, thirds, and
// shortest forms of 17 digits; the rest from a fixed generator.
Values awkward_values() {
  Values values{};
  const std::vector<double> special = {-0.0,
                                       std::numeric_limits<double>::denorm_min(),
                                       -std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::max(),
                                       -std::numeric_limits<double>::max(),
                                       0.1 + 0.2,
                                       1.0 / 3,
                                       -2.0 / 3,
                                       1e-300,
                                       std::numbers::pi * 1e20,
                                       123456789.12345679,
                                       5e-324 * 3,
                                       0.30000000000000004,
                                       9007199254740993.0};
  std::uint64_t state = 42;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    values[i] = i < special.size() ? special[i]
                                   : std::ldexp(static_cast<double>(state >> 11), -53) * 2 - 0.5;
  }
  return values;
}

Values ramp(double step) {
  Values values{};
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<double>(i) * step;
  return values;
}

TEST(WriteCsv, WritesTheWavelengthAndOneColumnPerSpectrum) {
  const Values blue = ramp(0.5);
  const Values red = ramp(-1);
  const std::array columns = {NamedValues{"blue", blue}, NamedValues{"red", red}};
  const auto csv = write_csv(columns);
  ASSERT_TRUE(csv) << error_text(csv);
  EXPECT_TRUE(csv->starts_with("wavelength_nm,blue,red\n380,0,-0\n381,0.5,-1\n")) << *csv;
  EXPECT_TRUE(csv->ends_with("\n780,200,-400\n"));
  EXPECT_EQ(std::count(csv->begin(), csv->end(), '\n'), 402);
}

TEST(WriteCsv, QuotesNamesThatWouldNotReadBackAsWritten) {
  const Values values = ramp(1);
  const std::array columns = {NamedValues{"a,b", values}, NamedValues{"say \"hi\"", values},
                              NamedValues{" padded ", values}, NamedValues{"绿 G", values},
                              NamedValues{"", values}};
  const auto csv = write_csv(columns);
  ASSERT_TRUE(csv) << error_text(csv);
  EXPECT_TRUE(csv->starts_with("wavelength_nm,\"a,b\",\"say \"\"hi\"\"\",\" padded \",绿 G,\"\"\n"))
      << *csv;
  const auto table = read(*csv);
  ASSERT_TRUE(table) << error_text(table);
  std::vector<std::string> names;
  for (const auto& column : table->columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a,b", "say \"hi\"", " padded ", "绿 G", "列6"}));
}

TEST(Write, RefusesWhatCannotBeReadBack) {
  Values bad = ramp(1);
  bad[spectrum_grid::index_of(400)] = std::numeric_limits<double>::quiet_NaN();
  Values infinite = ramp(1);
  infinite[400] = -std::numeric_limits<double>::infinity();
  const Values good = ramp(1);
  struct Case {
    const char* what;
    NamedValues column;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"NaN", {"blue", bad}, "光谱 “blue” 在 400 nm 处的值 NaN 不是有限数值，无法写出"},
      {"-inf", {"blue", infinite}, "光谱 “blue” 在 780 nm 处的值 -inf 不是有限数值，无法写出"},
      {"a line break", {"a\nb", good}, "名称 “a\\x0Ab” 含换行、控制字符或无效 UTF-8，无法写出"},
      {"a tab", {"a\tb", good}, "名称 “a\\x09b” 含换行、控制字符或无效 UTF-8，无法写出"},
      {"invalid UTF-8",
       {"\xC0\xAF", good},
       "名称 “\xEF\xBF\xBD\xEF\xBF\xBD” 含换行、控制字符或无效 UTF-8，无法写出"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text(write_csv(std::span(&c.column, 1))), c.error) << c.what << " (CSV)";
    EXPECT_EQ(error_text(write_tm27_xml(c.column, "2026-12-15")), c.error) << c.what << " (XML)";
  }
  EXPECT_EQ(error_text(write_csv({})), "没有要写出的光谱");
  EXPECT_EQ(error_text(write_tm27_xml({"x", good}, "2026\n12")),
            "名称 “2026\\x0A12” 含换行、控制字符或无效 UTF-8，无法写出");
}

TEST(WriteTm27, WritesAValidDocumentWithTheRequiredHeader) {
  const Values values = ramp(0.25);
  const auto xml = write_tm27_xml({"R&D <filter> \"1\" 'a'", values}, "2026-12-15");
  ASSERT_TRUE(xml) << error_text(xml);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_buffer(xml->data(), xml->size()));
  const pugi::xml_node root = document.document_element();
  EXPECT_STREQ(root.name(), "IESTM2714");
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.ies.org/iestm2714");
  EXPECT_STREQ(root.attribute("version").value(), "1.0");
  const pugi::xml_node header = root.child("Header");
  EXPECT_STREQ(header.child_value("Manufacturer"), "Lumora");
  EXPECT_STREQ(header.child_value("DocumentCreator"), "Lumora");
  EXPECT_STREQ(header.child_value("Description"), "R&D <filter> \"1\" 'a'");
  EXPECT_NE(
      xml->find("<Description>R&amp;D &lt;filter&gt; &quot;1&quot; &apos;a&apos;</Description>"),
      std::string::npos);
  EXPECT_STREQ(header.child_value("DocumentCreationDate"), "2026-12-15");
  const pugi::xml_node distribution = root.child("SpectralDistribution");
  EXPECT_STREQ(distribution.child_value("SpectralQuantity"), "relative");
  std::size_t elements = 0;
  for (const auto& data : distribution.children("SpectralData")) {
    EXPECT_EQ(data.attribute("wavelength").as_double(), spectrum_grid::wavelength_at(elements));
    EXPECT_EQ(data.text().as_double(), values[elements]);
    ++elements;
  }
  EXPECT_EQ(elements, count);

  const auto undated = write_tm27_xml({"x", values}, "");
  ASSERT_TRUE(undated);
  EXPECT_EQ(undated->find("DocumentCreationDate"), std::string::npos);
}

TEST(WriteRoundTrip, CsvAndTm27ReadBackToTheSameDoubles) {
  const Values first = awkward_values();
  Values second = awkward_values();
  std::reverse(second.begin(), second.end());
  const std::array columns = {NamedValues{"first", first}, NamedValues{"second", second}};
  const auto csv = write_csv(columns);
  ASSERT_TRUE(csv) << error_text(csv);
  const auto table = read(*csv);
  ASSERT_TRUE(table) << error_text(table);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const auto spectrum = to_standard_grid(*table, c, SpectrumKind::emitter);
    ASSERT_TRUE(spectrum) << error_text(spectrum);
    EXPECT_EQ(spectrum->name, columns[c].name);
    EXPECT_TRUE(same_bits(columns[c].values, spectrum->values)) << "CSV column " << c;
  }

  const auto xml = write_tm27_xml({"first", first}, "2026-12-15");
  ASSERT_TRUE(xml) << error_text(xml);
  const auto document = read(*xml);
  ASSERT_TRUE(document) << error_text(document);
  EXPECT_EQ(document->name, "first");
  EXPECT_EQ(document->quantity, "relative");
  EXPECT_TRUE(same_bits(document->columns[0].values, first)) << "TM-27 as read";
  const auto spectrum = to_standard_grid(*document, {}, SpectrumKind::emitter);
  ASSERT_TRUE(spectrum) << error_text(spectrum);
  EXPECT_TRUE(same_bits(first, spectrum->values)) << "TM-27 on the grid";
}

}  // namespace
}  // namespace spectrum_files
