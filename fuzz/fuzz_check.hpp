#pragma once
// What every fuzz target asserts besides "no crash, no sanitizer report": the texts that leave a
// reader (messages, documents) are valid UTF-8, since they end up in JSON documents and on screen.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "spectrum_text/utf8.hpp"

namespace lumora_fuzz {

using spectrum_text::is_valid_utf8;

// A broken promise of the code under test: report it and stop, so libFuzzer keeps the input.
inline void require(bool holds, const char* what, std::string_view text = {}) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

}  // namespace lumora_fuzz
