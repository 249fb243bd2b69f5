#pragma once
// The one option scanner of the command-line programs. A program lists its options; the scanner
// splits the arguments into options (with their values) and operands, in the order given, and
// names what it cannot take.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct OptionSpec {
  std::string_view name;  // "--output"
  bool takes_value = false;
};

struct ScannedArgument {
  std::string name;                  // the option's name; empty for an operand
  std::optional<std::string> value;  // the option's value, or the operand itself
};

// What to do with an argument the list does not know, and with a value option that is last.
enum class Strictness {
  strict,   // a usage error naming it
  lenient,  // an operand, as `lumora --json` takes any other argument
};

// The arguments in order; the error is a usage message (Chinese, then English).
std::expected<std::vector<ScannedArgument>, std::string> scan_arguments(
    std::span<const std::string> arguments, std::span<const OptionSpec> options,
    Strictness strictness = Strictness::strict);

// Usage messages every program words the same way.
std::string unknown_option_message(std::string_view option);
std::string missing_value_message(std::string_view option);

// A whole number in [1, 1024] for --threads; the error is a usage message.
std::expected<unsigned, std::string> thread_option(std::string_view text);

}  // namespace lumora
