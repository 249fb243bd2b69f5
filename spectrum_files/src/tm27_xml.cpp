// IES TM-27-14 spectral data documents (IES Standard Format for the Electronic Transfer of
// Spectral Data, 2014): IESTM2714 / Header / Description, and IESTM2714 / SpectralDistribution /
// SpectralQuantity and SpectralData elements, <SpectralData wavelength="455">0.123</SpectralData>
// with the wavelength in nm. Read with pugixml; element names are matched without their namespace
// prefix, since files write the TM-27 namespace both as default and with a prefix.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common.hpp"

namespace spectrum_files::detail {
namespace {

constexpr std::string_view kRoot = "IESTM2714";

std::string_view local_name(const char* name) {
  const std::string_view full(name);
  const auto colon = full.rfind(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (const pugi::xml_node node : parent.children()) {
    if (node.type() == pugi::node_element && local_name(node.name()) == name) return node;
  }
  return {};
}

std::string_view trimmed(const char* text) { return trim_blanks(text); }

// Lines of the elements, from pugixml's offsets into the text.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
        ends_.push_back(i);
      }
    }
  }
  std::size_t line_of(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    const auto at = std::lower_bound(ends_.begin(), ends_.end(), static_cast<std::size_t>(offset));
    return static_cast<std::size_t>(at - ends_.begin()) + 1;
  }
  std::size_t line_of(const pugi::xml_node& node) const { return line_of(node.offset_debug()); }

 private:
  std::vector<std::size_t> ends_;  // offsets of the line ends
};

// Bounds the document's nodes before pugixml builds them: every element needs a '<' and every
// attribute an '=', so their count bounds the memory of the tree.
std::size_t markup_count(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '<') +
                                  std::count(text.begin(), text.end(), '='));
}

}  // namespace

std::expected<SpectralTable, FileFault> read_tm27_xml(std::string_view text) {
  // Three per point (<SpectralData>, </SpectralData>, wavelength=) and room for the header.
  constexpr std::size_t max_markup = 3 * max_data_rows + 10'000;
  if (const std::size_t markup = markup_count(text); markup > max_markup) {
    return std::unexpected(TooManyItems{Counted::xml_markup, markup, max_markup});
  }
  // A document type declaration is where entities are defined: none is ever read, so neither
  // entity expansion nor an external entity can happen.
  if (const auto doctype = text.find("<!DOCTYPE"); doctype != std::string_view::npos) {
    return std::unexpected(XmlDoctype{line_at(text, doctype)});
  }

  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  const LineIndex lines(text);
  if (!parsed) {
    return std::unexpected(
        XmlSyntax{lines.line_of(parsed.offset), static_cast<int>(parsed.status)});
  }
  const pugi::xml_node root = document.document_element();
  if (local_name(root.name()) != kRoot) {
    bool replaced = false;
    return std::unexpected(XmlNotTm27{clean_name(root.name(), replaced)});
  }

  SpectralTable table;
  table.format = FileFormat::tm27_xml;
  bool replaced = false;
  if (const pugi::xml_node header = child(root, "Header")) {
    for (const std::string_view field : {"Description", "CatalogNumber"}) {
      if (const pugi::xml_node node = child(header, field)) {
        table.name = clean_name(trimmed(node.text().get()), replaced);
        if (replaced) add_note(table.notes, TextReplaced{lines.line_of(node)});
        if (!table.name.empty()) break;
      }
    }
  }
  const pugi::xml_node distribution = child(root, "SpectralDistribution");
  if (!distribution) {
    return std::unexpected(
        XmlMissingElement{"SpectralDistribution", std::string(kRoot), lines.line_of(root)});
  }
  if (const pugi::xml_node quantity = child(distribution, "SpectralQuantity")) {
    bool quantity_replaced = false;
    table.quantity = clean_name(trimmed(quantity.text().get()), quantity_replaced);
  }

  std::vector<double> wavelengths;
  std::vector<double> values;
  std::vector<std::size_t> element_lines;
  for (const pugi::xml_node node : distribution.children()) {
    if (node.type() != pugi::node_element || local_name(node.name()) != "SpectralData") continue;
    const std::size_t line = lines.line_of(node);
    pugi::xml_attribute wavelength;
    for (const pugi::xml_attribute attribute : node.attributes()) {
      if (local_name(attribute.name()) == "wavelength") wavelength = attribute;
    }
    if (!wavelength) {
      return std::unexpected(XmlMissingAttribute{Place{line, 0, "SpectralData"}, "wavelength"});
    }
    const std::string_view wavelength_text = trimmed(wavelength.value());
    const ParsedNumber nm = parse_number(wavelength_text);
    if (nm.status != NumberStatus::ok) {
      return std::unexpected(
          number_fault(nm.status, Place{line, 0, "SpectralData/@wavelength"}, wavelength_text));
    }
    const std::string_view value_text = trimmed(node.text().get());
    const ParsedNumber value = parse_number(value_text);
    if (value.status != NumberStatus::ok) {
      return std::unexpected(
          number_fault(value.status, Place{line, 0, "SpectralData"}, value_text));
    }
    wavelengths.push_back(nm.value);
    values.push_back(value.value);
    element_lines.push_back(line);
  }
  if (wavelengths.size() < 2) {
    if (wavelengths.empty()) {
      return std::unexpected(
          XmlMissingElement{"SpectralData", "SpectralDistribution", lines.line_of(distribution)});
    }
    return std::unexpected(TooFewPoints{wavelengths.size()});
  }
  const auto place_of = [&element_lines](std::size_t i) {
    return Place{element_lines[i], 0, "SpectralData/@wavelength"};
  };
  if (auto fault = check_wavelengths(wavelengths, place_of)) return std::unexpected(*fault);

  table.wavelengths_nm = std::move(wavelengths);
  std::string column_name = table.name.empty() ? std::string("SpectralData") : table.name;
  table.columns.push_back(ValueColumn{std::move(column_name), {}, std::move(values)});
  return table;
}

}  // namespace spectrum_files::detail
