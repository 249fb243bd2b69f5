#include "spectrum_files/file.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "spectrum_files/read.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace spectrum_files {

std::filesystem::path path_from_utf8(std::string_view path_utf8) {
#ifdef _WIN32
  if (path_utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, path_utf8.data(),
                                       static_cast<int>(path_utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path_utf8.data(), static_cast<int>(path_utf8.size()), wide.data(),
                      size);
  return std::filesystem::path(wide);
#else
  return std::filesystem::path(std::string(path_utf8));
#endif
}

std::string utf8_of(const std::filesystem::path& path) {
#ifdef _WIN32
  // Unpaired surrogates become U+FFFD.
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
#else
  return path.native();
#endif
}

std::expected<std::string, FileError> read_file_bytes(std::string_view path_utf8) {
  const auto fail = [&](FileFault fault) {
    return std::unexpected(FileError{std::string(path_utf8), std::move(fault), {}});
  };
  const std::filesystem::path path = path_from_utf8(path_utf8);
  std::error_code error;
  // A pipe or device has no size to ask; the read below is bounded all the same.
  if (std::filesystem::is_regular_file(path, error)) {
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > max_file_bytes) {
      return fail(FileTooLarge{static_cast<std::size_t>(size), max_file_bytes});
    }
  }
  if (std::filesystem::is_directory(path, error)) {
    return fail(FileUnreadable{std::make_error_code(std::errc::is_a_directory)});
  }
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return fail(FileUnreadable{std::error_code(errno, std::generic_category())});
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
    if (bytes.size() > max_file_bytes) {
      std::fclose(file);
      return fail(FileTooLarge{bytes.size(), max_file_bytes});
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) return fail(FileUnreadable{std::error_code(read_errno, std::generic_category())});
  return bytes;
}

}  // namespace spectrum_files
