#pragma once
// The command line of lumora-batch: arguments in, the reports written, the exit status out.

#include <string>
#include <vector>

namespace lumora_batch {

// Exit statuses.
inline constexpr int exit_ok = 0;      // every spectrum measured, every limit met
inline constexpr int exit_failed = 1;  // some file, sheet or column failed, or a limit was not met
inline constexpr int exit_usage = 2;   // wrong command line, unusable limits or illuminant, or
                                       // a report that could not be written

// Runs the program on UTF-8 arguments (without the program's name). Reports go to their files or
// to standard output; messages and the progress bar to standard error.
int run(const std::vector<std::string>& arguments);

std::string usage_text();

}  // namespace lumora_batch
