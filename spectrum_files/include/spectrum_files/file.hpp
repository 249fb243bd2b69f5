#pragma once
// Files named by the user, in one place: names arrive and leave as UTF-8 (Windows reads a narrow
// name in its ANSI code page, so there they go to the system as UTF-16), and a file is read whole
// only when it is no larger than max_file_bytes.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "spectrum_files/error.hpp"

namespace spectrum_files {

// A UTF-8 name as the system's path, and back.
std::filesystem::path path_from_utf8(std::string_view path_utf8);
std::string utf8_of(const std::filesystem::path& path);

// The file's bytes, unchanged. Refused unread when larger than max_file_bytes (FileTooLarge);
// FileUnreadable carries the system's reason (missing, not permitted, a folder). The error's
// source is `path_utf8`.
std::expected<std::string, FileError> read_file_bytes(std::string_view path_utf8);

}  // namespace spectrum_files
