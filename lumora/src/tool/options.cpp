#include "tool/options.hpp"

#include <algorithm>
#include <charconv>

namespace lumora {

std::string unknown_option_message(std::string_view option) {
  return "未知选项 " + std::string(option) + " (unknown option)";
}

std::string missing_value_message(std::string_view option) {
  return std::string(option) + " 缺少参数值 (" + std::string(option) + " needs a value)";
}

std::expected<std::vector<ScannedArgument>, std::string> scan_arguments(
    std::span<const std::string> arguments, std::span<const OptionSpec> options,
    Strictness strictness) {
  std::vector<ScannedArgument> scanned;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto known = std::ranges::find(options, std::string_view(argument), &OptionSpec::name);
    if (known == options.end()) {
      // "-" alone names standard input or output, and negative numbers are values, not options.
      if (strictness == Strictness::strict && argument.size() > 1 && argument[0] == '-' &&
          !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.') {
        return std::unexpected(unknown_option_message(argument));
      }
      scanned.push_back({"", argument});
    } else if (!known->takes_value) {
      scanned.push_back({argument, std::nullopt});
    } else if (i + 1 < arguments.size()) {
      scanned.push_back({argument, arguments[++i]});
    } else if (strictness == Strictness::strict) {
      return std::unexpected(missing_value_message(argument));
    } else {
      scanned.push_back({"", argument});
    }
  }
  return scanned;
}

std::expected<unsigned, std::string> thread_option(std::string_view text) {
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error != std::errc{} || end != text.data() + text.size() || threads == 0 || threads > 1024) {
    return std::unexpected("--threads 须为 1 到 1024 的整数，实际 \"" + std::string(text) +
                           "\" (--threads takes a whole number from 1 to 1024)");
  }
  return threads;
}

}  // namespace lumora
