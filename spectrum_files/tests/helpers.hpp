#pragma once
// Shorthands of the spectrum_files tests.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_files/error.hpp"
#include "spectrum_files/grid.hpp"
#include "spectrum_files/read.hpp"

namespace spectrum_files::test {

inline std::expected<SpectralTable, FileError> read(std::string_view text,
                                                    FormatHint hint = FormatHint::automatic) {
  return read_spectral_table(text, ReadOptions{{}, hint});
}

// The message of a refused read, or a note that there was none.
template <class T>
std::string error_text(const std::expected<T, FileError>& result) {
  if (result) return "(no error)";
  return message(result.error());
}

inline std::vector<std::string> note_texts(const std::vector<Note>& notes) {
  std::vector<std::string> texts;
  for (const auto& note : notes) texts.push_back(message(note));
  return texts;
}

// Equal to the last bit (tells -0 from 0), element by element.
inline ::testing::AssertionResult same_bits(std::span<const double> expected,
                                            std::span<const double> actual) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(expected[i]) != std::bit_cast<std::uint64_t>(actual[i])) {
      return ::testing::AssertionFailure()
             << "element " << i << ": " << expected[i] << " and " << actual[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace spectrum_files::test
