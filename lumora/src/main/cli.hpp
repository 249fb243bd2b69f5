#pragma once
// The JSON command-line mode: scanning the arguments after "--json", choosing the request text,
// and delivering the response to a file or standard output.

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace lumora {

struct CliOutcome {
  bool success = false;  // decides the exit status
  std::string text;      // the response document, or a plain-text read failure
  std::optional<std::string> output_path;
};

// `arguments` are those after the first "--json". `read_stdin` is called only when neither an
// --input file nor an inline request was given.
CliOutcome run_cli(std::span<const std::string> arguments,
                   const std::function<std::string()>& read_stdin);

// Writes the text to the output file (replacing it atomically when it is a regular file) or to
// standard output followed by a line feed. Ends the process with status 1 when `success` is false
// or the file cannot be written; otherwise returns.
void finish_cli(bool success, const std::string& text,
                const std::optional<std::string>& output_path);

// Standard input's bytes, as far as they could be read (run_cli checks that they are UTF-8).
std::string read_all_stdin();

}  // namespace lumora
