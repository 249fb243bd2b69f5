#include "spectrum_text/json_write.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace spectrum_text {
namespace {

// The escape of a character that cannot stand in a JSON string as it is, or nothing.
std::string_view escape_of(char c, char (&buffer)[8]) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
        return buffer;
      }
      return {};
  }
}

// Runs of characters that need no escape are appended whole.
void write_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char buffer[8];
    const std::string_view escape = escape_of(text[i], buffer);
    if (escape.empty()) continue;
    out.append(text.data() + run, i - run);
    out += escape;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// Shortest round-trip digits d1...dn of a finite, positive double and where its decimal point
// goes: value = 0.d1...dn * 10^point. Dragonbox (fmt's) finds the same digits as std::to_chars,
// the shortest that read back to the same double and of those the nearest, ties to even, in about
// a third of the instructions; a report holds thousands of numbers.
struct ShortestDigits {
  char digits[24];
  int count;
  int point;
};

// "00" "01" ... "99": two decimal digits per table look-up.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of `value` (below 10^8), exactly `count` of them (leading zeros included), ending
// at `end`.
void write_digits(char* end, std::uint32_t value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, digit_pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (count == 1) *--end = static_cast<char>('0' + value);
}

int digit_count(std::uint32_t value) {
  int count = 1;
  for (std::uint32_t limit = 10; count < 10 && value >= limit; limit *= 10) ++count;
  return count;
}

ShortestDigits shortest_digits(double magnitude) {
  const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
  ShortestDigits d;
  // At most 17 digits: the part above the last eight in 32 bits, then those eight.
  constexpr std::uint64_t eight_digits = 100000000;
  const std::uint64_t significand = decimal.significand;
  if (significand < eight_digits) {
    d.count = digit_count(static_cast<std::uint32_t>(significand));
    write_digits(d.digits + d.count, static_cast<std::uint32_t>(significand), d.count);
  } else {
    const auto high = static_cast<std::uint32_t>(significand / eight_digits);
    const int high_count = digit_count(high);
    write_digits(d.digits + high_count, high, high_count);
    d.count = high_count + 8;
    write_digits(d.digits + d.count, static_cast<std::uint32_t>(significand % eight_digits), 8);
  }
  d.point = decimal.exponent + d.count;
  return d;
}

// The JSON form of a double (see json_number) into `text`, which holds max_number_length
// characters; returns the end. Plain decimal from 1e-5 up to below 1e16, the exponent form
// outside (1e-7, 1.5e16).
constexpr std::size_t max_number_length = 32;

char* format_number(char* text, double value) {
  if (!std::isfinite(value)) return std::copy_n("null", 4, text);
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) return std::copy_n("0.0", 3, p);
  const ShortestDigits d = shortest_digits(std::fabs(value));
  const int n = d.count;
  const int point = d.point;
  if (point > 16 || point <= -5) {
    *p++ = d.digits[0];
    if (n > 1) {
      *p++ = '.';
      p = std::copy_n(d.digits + 1, n - 1, p);
    }
    *p++ = 'e';
    return std::to_chars(p, text + max_number_length, point - 1).ptr;
  }
  if (point <= 0) {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -point, '0');
    return std::copy_n(d.digits, n, p);
  }
  if (point >= n) {
    p = std::copy_n(d.digits, n, p);
    p = std::fill_n(p, point - n, '0');
    *p++ = '.';
    *p++ = '0';
    return p;
  }
  p = std::copy_n(d.digits, point, p);
  *p++ = '.';
  return std::copy_n(d.digits + point, n - point, p);
}

void append_number(std::string& out, double value) {
  char text[max_number_length];
  out.append(text, format_number(text, value));
}

// A line break and the indentation of `depth`, in one append.
constexpr std::string_view line_breaks =
    "\n                                                                                "
    "                                                ";

void newline(std::string& out, int depth) {
  const auto length = static_cast<std::size_t>(depth) * 2 + 1;
  if (length <= line_breaks.size()) {
    out.append(line_breaks.data(), length);
  } else {
    out += '\n';
    out.append(length - 1, ' ');
  }
}

// newline() at `p`, which has room for depth * 2 + 1 characters; returns the end.
char* put_newline(char* p, int depth) {
  const auto length = static_cast<std::size_t>(depth) * 2 + 1;
  if (length <= line_breaks.size()) return std::copy_n(line_breaks.data(), length, p);
  *p++ = '\n';
  return std::fill_n(p, length - 1, ' ');
}

// Written for both of nlohmann's object kinds: sorted (json) and insertion-ordered (ordered_json).
template <class Json>
void write_value(std::string& out, const Json& value, JsonStyle style, int depth) {
  using Type = typename Json::value_t;
  const bool indented = style == JsonStyle::Indented;
  switch (value.type()) {
    case Type::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        if (indented) newline(out, depth + 1);
        write_string(out, key);
        out += indented ? ": " : ":";
        write_value(out, member, style, depth + 1);
      }
      if (indented) newline(out, depth);
      out += '}';
      return;
    }
    case Type::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        if (indented) newline(out, depth + 1);
        write_value(out, element, style, depth + 1);
      }
      if (indented) newline(out, depth);
      out += ']';
      return;
    }
    case Type::string:
      write_string(out, value.template get_ref<const std::string&>());
      return;
    case Type::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      out += std::to_string(value.template get<std::int64_t>());
      return;
    case Type::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      return;
    case Type::number_float:
      append_number(out, value.template get_ref<const double&>());
      return;
    case Type::null:
    case Type::discarded:
    case Type::binary:
      out += "null";
      return;
  }
}

}  // namespace

std::string json_number(double value) {
  std::string out;
  append_number(out, value);
  return out;
}

std::string write_json(const nlohmann::json& value, JsonStyle style) {
  std::string out;
  write_value(out, value, style, 0);
  return out;
}

std::string write_json(const nlohmann::ordered_json& value, JsonStyle style) {
  std::string out;
  write_value(out, value, style, 0);
  return out;
}

JsonWriter::JsonWriter(JsonStyle style, std::size_t reserve_bytes) : style_(style) {
  out_.reserve(reserve_bytes);
}

void JsonWriter::newline(int depth) {
  if (style_ == JsonStyle::Indented) spectrum_text::newline(out_, depth);
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;  // the document itself
  if (!first_) out_ += ',';
  first_ = false;
  newline(depth_);
}

JsonWriter& JsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  ++depth_;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  --depth_;
  if (!first_) newline(depth_);
  out_ += bracket;
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  write_string(out_, name);
  out_ += style_ == JsonStyle::Indented ? ": " : ":";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  before_value();
  append_number(out_, value);
  return *this;
}

JsonWriter& JsonWriter::unsigned_number(std::uint64_t value) {
  before_value();
  char text[24];
  out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  write_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

bool JsonWriter::copy_written_array(std::span<const double> values) {
  for (const WrittenArray& written : arrays_) {
    if (written.count != values.size() ||
        std::memcmp(written_values_.data() + written.first_value, values.data(),
                    values.size() * sizeof(double)) != 0) {
      continue;
    }
    // The same text; only the indentation follows the depth. Room is made first, so that the
    // earlier text stays where it is while it is copied.
    const std::size_t length = written.text_end - written.text_begin;
    const auto depth_change = static_cast<std::size_t>(std::abs(depth_ - written.depth));
    out_.reserve(out_.size() + length + (values.size() + 1) * 2 * depth_change);
    const char* text = out_.data();
    if (written.depth == depth_ || style_ == JsonStyle::Compact) {
      out_.append(text + written.text_begin, length);
      return true;
    }
    std::size_t i = written.text_begin;
    while (true) {
      const char* line_end =
          static_cast<const char*>(std::memchr(text + i, '\n', written.text_end - i));
      const std::size_t stop =
          line_end == nullptr ? written.text_end : static_cast<std::size_t>(line_end - text);
      out_.append(text + i, stop - i);
      if (stop == written.text_end) break;
      i = stop + 1;
      while (text[i] == ' ') ++i;
      spectrum_text::newline(out_, text[i] == ']' ? depth_ : depth_ + 1);
    }
    return true;
  }
  return false;
}

JsonWriter& JsonWriter::number_array(std::span<const double> values) {
  before_value();
  if (values.empty()) {
    out_ += "[]";
    return *this;
  }
  if (copy_written_array(values)) return *this;
  WrittenArray written{written_values_.size(), values.size(), out_.size(), 0, depth_};
  written_values_.insert(written_values_.end(), values.begin(), values.end());
  // The bulk of a report: written straight into room made for the longest possible text.
  const bool indented = style_ == JsonStyle::Indented;
  const std::size_t line = indented ? static_cast<std::size_t>(depth_ + 1) * 2 + 1 : 0;
  const std::size_t room = values.size() * (max_number_length + 1 + line) + line + 2;
  if (out_.size() + room > out_.capacity()) {
    out_.reserve(std::max(out_.size() + room, 2 * out_.capacity()));
  }
  const std::size_t start = out_.size();
  out_.resize_and_overwrite(start + room, [&](char* text, std::size_t) {
    char* p = text + start;
    *p++ = '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) *p++ = ',';
      if (indented) p = put_newline(p, depth_ + 1);
      p = format_number(p, values[i]);
    }
    if (indented) p = put_newline(p, depth_);
    *p++ = ']';
    return static_cast<std::size_t>(p - text);
  });
  written.text_end = out_.size();
  arrays_.push_back(written);
  return *this;
}

JsonWriter& JsonWriter::string_array(std::span<const std::string> texts) {
  begin_array();
  for (const std::string& text : texts) string(text);
  return end_array();
}

JsonWriter& JsonWriter::tree(const nlohmann::json& value) {
  before_value();
  write_value(out_, value, style_, depth_);
  return *this;
}

std::string JsonWriter::take() {
  written_values_.clear();
  arrays_.clear();
  depth_ = 0;
  first_ = true;
  after_key_ = false;
  return std::move(out_);
}

}  // namespace spectrum_text
