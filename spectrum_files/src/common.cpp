#include "common.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "spectrum_text/utf8.hpp"

namespace spectrum_files::detail {

ParsedNumber parse_number(std::string_view text) {
  if (text.empty()) return {NumberStatus::empty, 0};
  std::string_view digits = text;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') {
    digits.remove_prefix(1);
  }
  double value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, ec] = std::from_chars(digits.data(), end, value);
  if (stop != end || ec == std::errc::invalid_argument) return {NumberStatus::not_number, 0};
  if (ec == std::errc::result_out_of_range) return {NumberStatus::out_of_range, 0};
  if (!std::isfinite(value)) return {NumberStatus::not_finite, 0};
  return {NumberStatus::ok, value};
}

FileFault number_fault(NumberStatus status, Place place, std::string_view text) {
  switch (status) {
    case NumberStatus::empty:
      return EmptyCell{std::move(place)};
    case NumberStatus::not_finite:
      return NotFinite{std::move(place), std::string(text)};
    case NumberStatus::out_of_range:
      return NumberOutOfRange{std::move(place), std::string(text)};
    case NumberStatus::ok:
    case NumberStatus::not_number:
      break;
  }
  return NotANumber{std::move(place), std::string(text)};
}

double micrometres_to_nm(std::string_view text, double value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto e = text.find_first_of("eE");
  long long exponent = 0;
  if (e != std::string_view::npos) {
    const std::string_view written = text.substr(e + 1);
    const char* begin = written.data();
    if (!written.empty() && written.front() == '+') ++begin;
    const auto [stop, ec] = std::from_chars(begin, written.data() + written.size(), exponent);
    if (ec != std::errc{} || stop != written.data() + written.size()) return value * 1000;
  }
  const std::string shifted = std::string(text.substr(0, e)) + "e" + std::to_string(exponent + 3);
  double nm = 0;
  const auto [stop, ec] = std::from_chars(shifted.data(), shifted.data() + shifted.size(), nm);
  if (ec != std::errc{} || stop != shifted.data() + shifted.size() || !std::isfinite(nm)) {
    return value * 1000;
  }
  return nm;
}

std::string clean_name(std::string_view text, bool& replaced) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = spectrum_text::utf8_sequence_length(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
      out += "\xEF\xBF\xBD";
      replaced = true;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view blank = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::size_t line_at(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

std::optional<FileFault> check_wavelengths(std::span<const double> wavelengths,
                                           const std::function<Place(std::size_t)>& place_of,
                                           bool reversed) {
  for (std::size_t i = 0; i < wavelengths.size(); ++i) {
    if (!(wavelengths[i] > 0)) return WavelengthNotPositive{place_of(i), wavelengths[i]};
    if (i > 0 && !(wavelengths[i] > wavelengths[i - 1])) {
      if (!reversed) {
        return WavelengthNotIncreasing{place_of(i), wavelengths[i], wavelengths[i - 1]};
      }
      // Turned round, i - 1 was written after i.
      const Place before = place_of(i);
      return WavelengthNotIncreasing{place_of(i - 1), wavelengths[i - 1], wavelengths[i], true,
                                     before.field.empty() ? before.line : 0};
    }
  }
  return std::nullopt;
}

bool written_decreasing(std::span<const double> wavelengths, bool allowed) {
  return allowed && wavelengths.size() >= 2 && wavelengths[1] < wavelengths[0];
}

}  // namespace spectrum_files::detail
