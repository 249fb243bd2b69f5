#pragma once
// Writing spectra on the standard grid (spectrum_grid) as files read_spectral_table reads back to
// the same doubles, bit for bit: every number in its shortest round-trip decimal form
// (spectrum_text::shortest, '.' as decimal point, never an exponent).

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "spectrum_files/error.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_files {

struct NamedValues {
  std::string_view name;
  std::span<const double, spectrum_grid::count> values;
};

// "wavelength_nm,<name>,...", then one line per grid wavelength; LF line ends. A name holding a
// comma, a quote or white space at either end is quoted ("" for a quote). Refused: no column, a
// name with a line break, another control character or invalid UTF-8, a value NaN or infinite.
std::expected<std::string, FileError> write_csv(std::span<const NamedValues> columns);

// An IES TM-27-14 document of one spectrum: Header (Manufacturer and DocumentCreator "Lumora",
// Description = the name, DocumentCreationDate = creation_date, left out when empty) and a
// SpectralDistribution of relative values, one SpectralData element per grid wavelength. Names
// and the date are XML-escaped. The caller gives the date (ISO 8601, "2026-12-15") so that the
// same spectrum always gives the same bytes. Refused as write_csv refuses.
std::expected<std::string, FileError> write_tm27_xml(const NamedValues& spectrum,
                                                     std::string_view creation_date);

}  // namespace spectrum_files
