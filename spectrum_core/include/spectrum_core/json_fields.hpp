#pragma once
// Helpers for the record readers of the model and document libraries: required members with the
// reader's "missing field" fault, unsigned counts, and enumeration spellings.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "spectrum_text/json_read.hpp"

namespace spectrum_core {

// An object's members together with the value itself, for placing "missing field" faults.
struct ObjectView {
  const spectrum_text::JsonValue* value;
  const spectrum_text::JsonValue::Object* members;

  std::expected<const spectrum_text::JsonValue*, std::string> required(std::string_view key) const;
  const spectrum_text::JsonValue* optional(std::string_view key) const;
  std::expected<double, std::string> number(std::string_view key) const;
  std::expected<std::string, std::string> text(std::string_view key) const;

  // The required member `key` read by `read` (a reader taking a JsonValue).
  template <class Read>
  auto member(std::string_view key, Read read) const
      -> decltype(read(std::declval<const spectrum_text::JsonValue&>())) {
    const auto found = required(key);
    if (!found) return std::unexpected(found.error());
    return read(**found);
  }
};

// `expected` names the record for the "invalid type" fault ("struct SamplingConfig").
std::expected<ObjectView, std::string> open_object(const spectrum_text::JsonValue& value,
                                                   std::string_view expected);

// A non-negative JSON integer.
std::expected<std::uint64_t, std::string> read_u64(const spectrum_text::JsonValue& value);

// The index of the value's spelling among `spellings`, or the "unknown variant" fault.
std::expected<std::size_t, std::string> read_variant(
    const spectrum_text::JsonValue& value, std::initializer_list<std::string_view> spellings);

}  // namespace spectrum_core
