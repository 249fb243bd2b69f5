// The programs' shared option scanner and progress bar text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/options.hpp"
#include "tool/progress_bar.hpp"

namespace lumora {
namespace {

constexpr OptionSpec options[] = {{"--output", true}, {"--quiet", false}};

std::string scanned_text(const std::vector<std::string>& arguments, Strictness strictness) {
  auto scanned = scan_arguments(arguments, options, strictness);
  if (!scanned) return "error: " + scanned.error();
  std::string text;
  for (const auto& argument : *scanned) {
    text += argument.name.empty() ? "<" + *argument.value + ">"
                                  : argument.name + (argument.value ? "=" + *argument.value : "");
    text += ' ';
  }
  return text;
}

TEST(ScanArguments, SplitsOptionsAndOperandsInOrderAndNamesWhatItCannotTake) {
  struct Case {
    std::vector<std::string> arguments;
    Strictness strictness;
    std::string expected;
  };
  const Case cases[] = {
      {{"a.csv", "--output", "r.json", "--quiet", "b.csv"},
       Strictness::strict,
       "<a.csv> --output=r.json --quiet <b.csv> "},
      // A value that looks like an option is still the value.
      {{"--output", "--quiet"}, Strictness::strict, "--output=--quiet "},
      // "-" and negative numbers are operands, not options.
      {{"-", "-5", "-.5"}, Strictness::strict, "<-> <-5> <-.5> "},
      {{"--bogus"}, Strictness::strict, "error: 未知选项 --bogus (unknown option)"},
      {{"a.csv", "-x"}, Strictness::strict, "error: 未知选项 -x (unknown option)"},
      {{"--output"}, Strictness::strict, "error: --output 缺少参数值 (--output needs a value)"},
      // Lenient: the unknown word and a value option left without its value are operands.
      {{"--bogus", "--output"}, Strictness::lenient, "<--bogus> <--output> "},
  };
  for (const Case& c : cases) EXPECT_EQ(scanned_text(c.arguments, c.strictness), c.expected);
}

TEST(ThreadOption, TakesWholeNumbersFromOneTo1024) {
  EXPECT_EQ(thread_option("1"), 1u);
  EXPECT_EQ(thread_option("1024"), 1024u);
  for (const char* bad : {"0", "1025", "2x", "", "-1", "1.5"}) {
    EXPECT_FALSE(thread_option(bad)) << bad;
  }
}

TEST(ProgressLine, ShowsTheShareAndTheTimeLeft) {
  EXPECT_EQ(progress_line("扫描", 350, 1000, 2.06),
            "扫描 [##########--------------------] 350/1000 (35%)  剩余 2.1 s");
  EXPECT_EQ(progress_line("光谱", 0, 4, std::nullopt),
            "光谱 [------------------------------] 0/4 (0%)");
  EXPECT_EQ(progress_line("光谱", 4, 4, std::nullopt),
            "光谱 [##############################] 4/4 (100%)");
}

}  // namespace
}  // namespace lumora
