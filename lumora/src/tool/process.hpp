#pragma once
// What every program does with its process: arguments as UTF-8, the standard streams set up for
// bytes (and, on Windows, borrowed from the parent's console), text written to a terminal in a
// form it shows, and whether a stream is a terminal.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The arguments without the program path, as UTF-8. On Windows they come from the wide command
// line: the C runtime's argv is in the ANSI code page, which cannot hold every file name.
std::vector<std::string> process_arguments(int argc, char** argv);

// On Windows: attaches to the parent's console when the program has none of its own (a
// GUI-subsystem program), opens the streams the caller did not redirect on it, and sets all three
// to binary so line feeds pass unchanged. Elsewhere nothing is needed.
void set_up_standard_streams();

bool is_terminal(std::FILE* stream);

// Writes the bytes unchanged; a Windows console, which shows bytes in its own code page, gets the
// text as UTF-16 instead. False when the write failed.
bool write_text(std::FILE* stream, std::string_view text);

}  // namespace lumora
