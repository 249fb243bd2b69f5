// Any text handed to `lumora sweep`, `design` or `tolerance`: each reader answers with a settings
// record or a message, and what it accepts is bounded (a sweep the size it claims, ranges in
// order).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "spectrum_explore/explore_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumora_fuzz::require;
  using namespace spectrum_explore;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto check_ranges = [&](const SweepSpec& spec) {
    for (const Range* range : {&spec.blue_peak_nm, &spec.green_peak_nm, &spec.blue_current_ma}) {
      require(range->first <= range->last, "a range runs backwards", text);
      require(count_of(*range) <= max_range_values, "a range is longer than allowed", text);
    }
  };
  if (const auto sweep = read_sweep(text)) {
    check_ranges(*sweep);
  } else {
    require(!sweep.error().empty() && lumora_fuzz::is_valid_utf8(sweep.error()),
            "an empty or broken message", text);
  }
  if (const auto goal = read_design(text)) check_ranges(goal->space);
  if (const auto spec = read_tolerance(text)) {
    require(spec->samples >= 1 && spec->samples <= max_tolerance_samples,
            "a sample count out of bounds", text);
    require(spec->peak_nm >= 0 && spec->current_percent < 100 && spec->filter_percent < 100,
            "a spread out of bounds", text);
  }
  return 0;
}
