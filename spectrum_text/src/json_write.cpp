#include "spectrum_text/json_write.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace spectrum_text {
namespace {

void write_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The JSON form of a double (see json_number), appended to `out` without a heap allocation of its
// own: a report holds thousands of numbers and their text used to cost more than the run.
void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  // Shortest round-trip digits d1.d2...dn and the decimal exponent, as to_chars writes them.
  char text[32];
  const auto written =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  const char* e = std::find(text, written.ptr, 'e');
  char digits[32];
  std::size_t n = 0;
  for (const char* c = text; c != e; ++c) {
    if (*c != '.') digits[n++] = *c;
  }
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), written.ptr, exponent);
  const int point = exponent + 1;  // |value| = 0.d1d2...dn * 10^point
  const std::string_view all(digits, n);

  // Plain decimal from 1e-5 up to below 1e16, the exponent form outside (1e-7, 1.5e16).
  if (point > 16 || point <= -5) {
    out += all.front();
    if (n > 1) {
      out += '.';
      out += all.substr(1);
    }
    out += 'e';
    char exponent_text[8];
    const auto end = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, point - 1);
    out.append(exponent_text, end.ptr);
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += all;
  } else if (static_cast<std::size_t>(point) >= n) {
    out += all;
    out.append(static_cast<std::size_t>(point) - n, '0');
    out += ".0";
  } else {
    out += all.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += all.substr(static_cast<std::size_t>(point));
  }
}

void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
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

}  // namespace spectrum_text
