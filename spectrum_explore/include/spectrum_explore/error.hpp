#pragma once
// What the design exploration tells the user: why a sweep, design or tolerance document was
// refused, why the tolerance analysis could not start and why a design point has no figures. Each
// record carries the offending value and its context; message() builds the user's text, and every
// message of the library is built in src/error.cpp.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "spectrum_lumora/error.hpp"
#include "spectrum_lumora/request_keys.hpp"

namespace spectrum_explore {

// The object of the request a document adds ("sweep", "design", "tolerance").
enum class Section { sweep, design, tolerance };

// ---- Any document
struct RequestUnreadable {  // not JSON, or not a request of the JSON mode
  std::string reason;       // the reader's text
};
struct SectionMissing {
  Section section;
  std::string key;  // the member looked for
};
struct SectionNotAnObject {
  Section section;
  std::string key;
  std::string reason;  // the JSON reader's text
};
struct UnknownKeys {  // keys no reader of the document uses (a typo would drop a limit)
  Section section;
  std::vector<spectrum_lumora::UnusedKey> keys;
};
struct WrongType {  // a member that should be a number or a flag
  Section section;
  std::string key;
  std::string reason;  // the JSON reader's text
};
struct NotFinite {
  Section section;
  std::string key;
  double value = 0;
};

// ---- Ranges ("sweep", "design")
struct RangeMalformed {  // neither a number nor [first, last, step]
  Section section;
  std::string key;
};
struct RangeOutOfOrder {  // last below first, or a step not above zero
  Section section;
  std::string key;
  double first = 0;
  double last = 0;
  double step = 0;
};
struct TooManyValues {  // one range of max_range_values or more
  Section section;
  std::string key;
  double steps = 0;  // (last − first) / step
};
struct TooManyPoints {  // the product of the ranges beyond max_sweep_points
  Section section;
  double points = 0;  // in doubles: four axes of a million values overflow a 64-bit count
  std::size_t limit = 0;
};
struct NotAFigure {  // a name that is no ranking figure's column
  Section section;
  std::string key;
  std::string given;  // empty when the value is not a string
};

struct ColumnRepeated {  // a column the rows already carry, or one asked for twice
  Section section;
  std::string key;
  std::string given;
};

// A peak range over a channel whose source does not take the request's peak (a fixed or measured
// spectrum, a band with its own peak): every point would be the same design.
struct PeakNotFreeToMove {
  Section section;
  std::string key;      // "blue_peak_nm", "green_peak_nm"
  std::string channel;  // "blue", "green"
  std::string source;   // the source's key under "channels" ("spectrum", "measured", ...)
};

// A tolerance's peak spread where neither the blue nor the green source takes a peak: it would
// change nothing.
struct PeakSpreadOverFixedSpectra {
  std::string blue_source;  // the sources' keys under "channels"
  std::string green_source;
};

// ---- "design"
struct ChecksNotAList {};  // neither "all" nor a list
struct CheckNotAnItem {    // a list entry other than 1, 2, 3 or 4
  std::size_t index = 0;
};

// ---- "tolerance"
struct AmountNegative {
  std::string key;
  double value = 0;
};
struct PercentNotBelow100 {  // current_percent or filter_percent at 100 or more
  double current_percent = 0;
  double filter_percent = 0;
};
struct ThicknessPercentNotBelow100 {  // a filter could come out with no thickness at all
  double value = 0;
};
struct SpreadUnknown {
  std::string given;  // empty when the value is not a string
};
struct NotAWholeNumberIn {  // "seed", "samples"
  std::string key;
  double value = 0;
  double lowest = 0;
  double highest = 0;
};

// ---- Runs
struct NominalDesignFailed {  // the tolerance analysis has no design to vary
  spectrum_lumora::LumoraError error;
};
struct PanelNotComputed {};  // a run without the panel analysis has no figures

using ExploreError =
    std::variant<RequestUnreadable, SectionMissing, SectionNotAnObject, UnknownKeys, WrongType,
                 NotFinite, RangeMalformed, RangeOutOfOrder, TooManyValues, TooManyPoints,
                 NotAFigure, ChecksNotAList, CheckNotAnItem, AmountNegative, PercentNotBelow100,
                 ThicknessPercentNotBelow100, SpreadUnknown, NotAWholeNumberIn, NominalDesignFailed,
                 PanelNotComputed, ColumnRepeated, PeakNotFreeToMove, PeakSpreadOverFixedSpectra>;
std::string message(const ExploreError& error);

}  // namespace spectrum_explore
