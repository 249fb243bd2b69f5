#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <expected>
#include <string>
#include <string_view>

namespace lumora {

// The file's bytes as UTF-8 text; the error is the system's description of the failure.
std::expected<std::string, std::string> read_text_file(const std::string& path);

// Writes `text` to `path`. A regular file (or a new one) is written to a temporary file beside it
// and renamed over it, so a failed write never leaves a half-written file and keeps the old
// content; a device or pipe is written directly. The error is the system's description.
std::expected<void, std::string> write_file_atomically(const std::string& path,
                                                       std::string_view text);

}  // namespace lumora
