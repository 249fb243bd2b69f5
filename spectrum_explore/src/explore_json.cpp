#include "spectrum_explore/explore_json.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <span>

#include "spectrum_explore/error.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_text/json_read.hpp"
#include "spectrum_text/table.hpp"

namespace spectrum_explore {
namespace {

using spectrum_text::JsonValue;
template <class T>
using Read = std::expected<T, ExploreError>;

// The readers answer callers with the user's text.
template <class T>
std::expected<T, std::string> shown(Read<T> read) {
  if (!read) return std::unexpected(message(read.error()));
  return std::move(*read);
}

Read<double> finite_number(const JsonValue& value, Section section, std::string_view key) {
  auto number = spectrum_text::read_double(value);
  if (!number) return std::unexpected(WrongType{section, std::string(key), number.error()});
  if (!std::isfinite(*number))
    return std::unexpected(NotFinite{section, std::string(key), *number});
  return *number;
}

Read<Range> read_range(const JsonValue& value, Section section, std::string_view key) {
  if (std::holds_alternative<JsonValue::Number>(value.data)) {
    auto number = finite_number(value, section, key);
    if (!number) return std::unexpected(number.error());
    return single(*number);
  }
  const auto* array = std::get_if<JsonValue::Array>(&value.data);
  if (array == nullptr || array->size() != 3) {
    return std::unexpected(RangeMalformed{section, std::string(key)});
  }
  Range range;
  double* parts[] = {&range.first, &range.last, &range.step};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = finite_number((*array)[i], section, key);
    if (!number) return std::unexpected(number.error());
    *parts[i] = *number;
  }
  if (range.last < range.first || !(range.step > 0)) {
    return std::unexpected(
        RangeOutOfOrder{section, std::string(key), range.first, range.last, range.step});
  }
  // Counted as the sweep counts its values (sweep.cpp count_of): floor(steps + 1e-6) + 1 of them.
  const double steps = (range.last - range.first) / range.step;
  if (std::floor(steps + 1e-6) + 1 > static_cast<double>(max_range_values)) {
    return std::unexpected(TooManyValues{section, std::string(key), steps});
  }
  return range;
}

// The keys a document adds to the request: its object and the object's members.
std::span<const std::string_view> keys_of(Section section) {
  static constexpr std::string_view sweep_keys[] = {"sweep",
                                                    "sweep.blue_peak_nm",
                                                    "sweep.green_peak_nm",
                                                    "sweep.current_ma",
                                                    "sweep.green_current_ma",
                                                    "sweep.cf_thickness",
                                                    "sweep.cf_thickness.r",
                                                    "sweep.cf_thickness.g",
                                                    "sweep.cf_thickness.b",
                                                    "sweep.columns"};
  static constexpr std::string_view design_keys[] = {"design",
                                                     "design.blue_peak_nm",
                                                     "design.green_peak_nm",
                                                     "design.current_ma",
                                                     "design.green_current_ma",
                                                     "design.maximise",
                                                     "design.checks",
                                                     "design.kb_max_w_per_lm",
                                                     "design.melanopic_der_max",
                                                     "design.blue_light_ratio_max_percent",
                                                     "design.refine"};
  static constexpr std::string_view tolerance_keys[] = {"tolerance",
                                                        "tolerance.peak_nm",
                                                        "tolerance.current_percent",
                                                        "tolerance.filter_percent",
                                                        "tolerance.thickness_percent",
                                                        "tolerance.spread",
                                                        "tolerance.seed",
                                                        "tolerance.samples",
                                                        "tolerance.coverage",
                                                        "tolerance.jncd"};
  switch (section) {
    case Section::sweep:
      return sweep_keys;
    case Section::design:
      return design_keys;
    case Section::tolerance:
      return tolerance_keys;
  }
  return {};
}

// The request and its extra object `section_key` (which must be present and an object).
struct Document {
  spectrum_lumora::StudioInput base;
  JsonValue root;
  const JsonValue::Object* section = nullptr;
};

Read<Document> read_document(std::string_view text, std::string_view section_key, Section section) {
  auto base = spectrum_lumora::parse_studio_input(text);
  if (!base) return std::unexpected(RequestUnreadable{base.error()});
  Document document{std::move(*base), {}, nullptr};
  auto root = spectrum_text::parse_json(text);
  if (!root) return std::unexpected(RequestUnreadable{root.error()});
  document.root = std::move(*root);
  // Every key is read or refused: a mistyped limit would otherwise run as no limit at all.
  if (auto unused = spectrum_lumora::unused_keys(document.root, keys_of(section));
      !unused.empty()) {
    return std::unexpected(UnknownKeys{section, std::move(unused)});
  }
  const auto* object = std::get_if<JsonValue::Object>(&document.root.data);
  const JsonValue* member = object ? spectrum_text::find_member(*object, section_key) : nullptr;
  if (member == nullptr) return std::unexpected(SectionMissing{section, std::string(section_key)});
  auto section_object = spectrum_text::read_object(*member, "an object");
  if (!section_object) {
    return std::unexpected(
        SectionNotAnObject{section, std::string(section_key), section_object.error()});
  }
  document.section = *section_object;
  return document;
}

Read<SweepSpec> read_ranges(const Document& document, Section section) {
  SweepSpec spec = sweep_of(document.base);
  const std::pair<const char*, Range*> fields[] = {{"blue_peak_nm", &spec.blue_peak_nm},
                                                   {"green_peak_nm", &spec.green_peak_nm},
                                                   {"current_ma", &spec.blue_current_ma}};
  for (const auto& [key, range] : fields) {
    if (const auto* member = spectrum_text::find_member(*document.section, key)) {
      auto read = read_range(*member, section, key);
      if (!read) return std::unexpected(read.error());
      *range = *read;
    }
  }
  // A peak range needs a channel that makes its spectrum from the peak.
  if (document.base.channels) {
    const std::pair<const char*, spectrum_lumora::Channel> peaks[] = {
        {"blue_peak_nm", spectrum_lumora::Channel::blue},
        {"green_peak_nm", spectrum_lumora::Channel::green}};
    for (const auto& [key, channel] : peaks) {
      const auto& source = channel == spectrum_lumora::Channel::blue
                               ? document.base.channels->blue
                               : document.base.channels->green;
      if (!spectrum_lumora::takes_peak(source) &&
          spectrum_text::find_member(*document.section, key) != nullptr) {
        return std::unexpected(PeakNotFreeToMove{section, key,
                                                 std::string(spectrum_lumora::channel_key(channel)),
                                                 std::string(spectrum_lumora::source_key(source))});
      }
    }
  }
  if (const auto* member = spectrum_text::find_member(*document.section, "green_current_ma")) {
    auto read = read_range(*member, section, "green_current_ma");
    if (!read) return std::unexpected(read.error());
    spec.green_current_ma = *read;
  }
  // A sweep may also vary each filter's thickness: "cf_thickness": {"r": R, "g": R, "b": R}.
  const JsonValue* thickness = section == Section::sweep
                                   ? spectrum_text::find_member(*document.section, "cf_thickness")
                                   : nullptr;
  if (thickness != nullptr) {
    auto object = spectrum_text::read_object(*thickness, "struct FilterThickness");
    if (!object)
      return std::unexpected(SectionNotAnObject{section, "cf_thickness", object.error()});
    const char* filters[] = {"r", "g", "b"};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (const auto* member = spectrum_text::find_member(**object, filters[axis])) {
        auto read = read_range(*member, section, std::string("cf_thickness.") + filters[axis]);
        if (!read) return std::unexpected(read.error());
        spec.cf_thickness[axis] = *read;
      }
    }
  }
  // In doubles: four axes of a million values each would overflow a 64-bit count.
  double points = static_cast<double>(count_of(spec.blue_peak_nm)) *
                  static_cast<double>(count_of(spec.green_peak_nm)) *
                  static_cast<double>(count_of(spec.blue_current_ma));
  if (spec.green_current_ma) points *= static_cast<double>(count_of(*spec.green_current_ma));
  for (const auto& range : spec.cf_thickness) {
    if (range) points *= static_cast<double>(count_of(*range));
  }
  if (points > static_cast<double>(max_sweep_points)) {
    return std::unexpected(TooManyPoints{section, points, max_sweep_points});
  }
  return spec;
}

Read<Figure> read_figure(const JsonValue& value, Section section, std::string_view key) {
  auto name = spectrum_text::read_string(value);
  if (name) {
    if (auto figure = figure_by_key(*name)) return *figure;
  }
  return std::unexpected(NotAFigure{section, std::string(key), name.value_or("")});
}

// A list of figure names, each a figure not among the design columns and not named before.
Read<std::vector<Figure>> read_columns(const JsonValue& value, Section section) {
  const auto* items = std::get_if<JsonValue::Array>(&value.data);
  if (items == nullptr) {
    return std::unexpected(WrongType{section, "columns", "expected a list of column names"});
  }
  std::vector<Figure> columns;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const std::string key = fmt::format("columns[{}]", i);
    auto figure = read_figure((*items)[i], section, key);
    if (!figure) return std::unexpected(figure.error());
    if (in_design_columns(*figure) || std::ranges::find(columns, *figure) != columns.end()) {
      return std::unexpected(ColumnRepeated{section, key, std::string(info_of(*figure).key)});
    }
    columns.push_back(*figure);
  }
  return columns;
}

Read<SweepSpec> sweep_document(std::string_view text) {
  auto document = read_document(text, "sweep", Section::sweep);
  if (!document) return std::unexpected(document.error());
  auto spec = read_ranges(*document, Section::sweep);
  if (!spec) return spec;
  if (const auto* member = spectrum_text::find_member(*document->section, "columns")) {
    auto columns = read_columns(*member, Section::sweep);
    if (!columns) return std::unexpected(columns.error());
    spec->columns = std::move(*columns);
  }
  return spec;
}

Read<DesignGoal> design_document(std::string_view text) {
  constexpr Section section = Section::design;
  auto document = read_document(text, "design", section);
  if (!document) return std::unexpected(document.error());
  DesignGoal goal;
  auto space = read_ranges(*document, section);
  if (!space) return std::unexpected(space.error());
  goal.space = std::move(*space);
  const auto& object = *document->section;
  if (const auto* member = spectrum_text::find_member(object, "maximise")) {
    auto figure = read_figure(*member, section, "maximise");
    if (!figure) return std::unexpected(figure.error());
    goal.maximise = *figure;
  }
  if (const auto* member = spectrum_text::find_member(object, "checks")) {
    if (auto all = spectrum_text::read_string(*member); all && *all == "all") {
      goal.required_checks = {true, true, true, true};
    } else {
      const auto* items = std::get_if<JsonValue::Array>(&member->data);
      if (items == nullptr) return std::unexpected(ChecksNotAList{});
      for (std::size_t i = 0; i < items->size(); ++i) {
        auto number = spectrum_text::read_double((*items)[i]);
        if (!number || !(*number == 1 || *number == 2 || *number == 3 || *number == 4)) {
          return std::unexpected(CheckNotAnItem{i});
        }
        goal.required_checks[static_cast<std::size_t>(*number) - 1] = true;
      }
    }
  }
  if (const auto* member = spectrum_text::find_member(object, "kb_max_w_per_lm")) {
    if (!spectrum_text::is_null(*member)) {
      auto number = finite_number(*member, section, "kb_max_w_per_lm");
      if (!number) return std::unexpected(number.error());
      goal.kb_max_w_per_lm = *number;
    }
  }
  const std::pair<const char*, std::optional<double>*> limits[] = {
      {"melanopic_der_max", &goal.melanopic_der_max},
      {"blue_light_ratio_max_percent", &goal.blue_light_ratio_max_percent}};
  for (const auto& [key, limit] : limits) {
    const auto* member = spectrum_text::find_member(object, key);
    if (member == nullptr || spectrum_text::is_null(*member)) continue;
    auto number = finite_number(*member, section, key);
    if (!number) return std::unexpected(number.error());
    *limit = *number;
  }
  if (const auto* member = spectrum_text::find_member(object, "refine")) {
    auto flag = spectrum_text::read_bool(*member);
    if (!flag) return std::unexpected(WrongType{section, "refine", flag.error()});
    goal.refine = *flag;
  }
  return goal;
}

Read<ToleranceSpec> tolerance_document(std::string_view text) {
  constexpr Section section = Section::tolerance;
  auto document = read_document(text, "tolerance", section);
  if (!document) return std::unexpected(document.error());
  ToleranceSpec spec;
  spec.nominal = document->base;
  const auto& object = *document->section;
  const std::pair<const char*, double*> amounts[] = {
      {"peak_nm", &spec.peak_nm},
      {"current_percent", &spec.current_percent},
      {"filter_percent", &spec.filter_percent},
      {"thickness_percent", &spec.thickness_percent}};
  for (const auto& [key, field] : amounts) {
    if (const auto* member = spectrum_text::find_member(object, key)) {
      auto number = finite_number(*member, section, key);
      if (!number) return std::unexpected(number.error());
      if (*number < 0) return std::unexpected(AmountNegative{key, *number});
      *field = *number;
    }
  }
  // A peak spread needs a channel that makes its spectrum from the peak: with neither, it would
  // change nothing.
  if (const auto& channels = document->base.channels;
      spec.peak_nm > 0 && channels && !spectrum_lumora::takes_peak(channels->blue) &&
      !spectrum_lumora::takes_peak(channels->green)) {
    return std::unexpected(
        PeakSpreadOverFixedSpectra{std::string(spectrum_lumora::source_key(channels->blue)),
                                   std::string(spectrum_lumora::source_key(channels->green))});
  }
  if (spec.current_percent >= 100 || spec.filter_percent >= 100) {
    return std::unexpected(PercentNotBelow100{spec.current_percent, spec.filter_percent});
  }
  if (spec.thickness_percent >= 100) {
    return std::unexpected(ThicknessPercentNotBelow100{spec.thickness_percent});
  }
  if (const auto* member = spectrum_text::find_member(object, "spread")) {
    auto name = spectrum_text::read_string(*member);
    if (name && *name == "uniform") {
      spec.spread = Spread::uniform;
    } else if (name && *name == "normal") {
      spec.spread = Spread::normal;
    } else {
      return std::unexpected(SpreadUnknown{name.value_or("")});
    }
  }
  const auto whole = [&](const char* key, double lo, double hi) -> Read<double> {
    const auto* member = spectrum_text::find_member(object, key);
    if (member == nullptr) return std::numeric_limits<double>::quiet_NaN();
    auto number = finite_number(*member, section, key);
    if (!number) return number;
    if (*number != std::floor(*number) || *number < lo || *number > hi) {
      return std::unexpected(NotAWholeNumberIn{key, *number, lo, hi});
    }
    return *number;
  };
  auto seed = whole("seed", 0, 9007199254740992.0);
  if (!seed) return std::unexpected(seed.error());
  if (!std::isnan(*seed)) spec.seed = static_cast<std::uint64_t>(*seed);
  auto samples = whole("samples", 1, static_cast<double>(max_tolerance_samples));
  if (!samples) return std::unexpected(samples.error());
  if (!std::isnan(*samples)) spec.samples = static_cast<std::size_t>(*samples);
  if (const auto* member = spectrum_text::find_member(object, "coverage")) {
    auto figure = read_figure(*member, section, "coverage");
    if (!figure) return std::unexpected(figure.error());
    spec.coverage = *figure;
  }
  if (const auto* member = spectrum_text::find_member(object, "jncd")) {
    const auto* items = std::get_if<JsonValue::Array>(&member->data);
    if (items == nullptr) {
      return std::unexpected(WrongType{section, "jncd", "expected a list of JNCD counts"});
    }
    for (std::size_t i = 0; i < items->size(); ++i) {
      const std::string key = fmt::format("jncd[{}]", i);
      auto number = finite_number((*items)[i], section, key);
      if (!number) return std::unexpected(number.error());
      if (*number < 0) return std::unexpected(AmountNegative{key, *number});
      spec.jncd.push_back(*number);
    }
  }
  return spec;
}

}  // namespace

std::optional<std::string> unknown_keys_message(std::string_view text, Section section) {
  const auto root = spectrum_text::parse_json(text);
  if (!root) return std::nullopt;
  auto unused = spectrum_lumora::unused_keys(*root, keys_of(section));
  if (unused.empty()) return std::nullopt;
  return message(UnknownKeys{section, std::move(unused)});
}

std::expected<SweepSpec, std::string> read_sweep(std::string_view text) {
  return shown(sweep_document(text));
}

std::expected<DesignGoal, std::string> read_design(std::string_view text) {
  return shown(design_document(text));
}

std::expected<ToleranceSpec, std::string> read_tolerance(std::string_view text) {
  return shown(tolerance_document(text));
}

namespace {

std::string number(double value) {
  return std::isfinite(value) ? fmt::format("{}", value) : std::string("null");
}

std::string percentiles(const Percentiles& p) {
  return fmt::format("{{\"p5\": {}, \"p50\": {}, \"p95\": {}}}", number(p.p5), number(p.p50),
                     number(p.p95));
}

}  // namespace

std::string design_json(const DesignResult& result, const DesignGoal& goal) {
  const std::vector<Figure> shown = figures_shown(goal);
  std::string out = "{\n";
  out += "  \"best\": " + (result.best ? json_object(*result.best, shown) : std::string("null")) +
         ",\n";
  out += fmt::format("  \"coarse_runs\": {},\n", result.coarse_runs);
  out += fmt::format("  \"feasible\": {},\n", result.feasible);
  out += fmt::format("  \"maximise\": \"{}\",\n", info_of(goal.maximise).key);
  out += "  \"pareto\": [";
  for (std::size_t i = 0; i < result.pareto.size(); ++i) {
    out += (i == 0 ? "\n    " : ",\n    ") + json_object(result.pareto[i], shown);
  }
  out += result.pareto.empty() ? "],\n" : "\n  ],\n";
  out += fmt::format("  \"runs\": {}\n}}", result.runs);
  return out;
}

std::string tolerance_json_head(const ToleranceSummary& summary, const ToleranceSpec& spec) {
  std::string out = "{\n";
  out += fmt::format("  \"all_checks_pass_share\": {},\n", number(summary.all_checks_pass_share));
  out += fmt::format("  \"check_pass_share\": [{}, {}, {}, {}],\n",
                     number(summary.check_pass_share[0]), number(summary.check_pass_share[1]),
                     number(summary.check_pass_share[2]), number(summary.check_pass_share[3]));
  out += fmt::format("  \"coverage\": \"{}\",\n", info_of(spec.coverage).key);
  out += "  \"coverage_percentiles\": " + percentiles(summary.coverage) + ",\n";
  out += "  \"delta_uv_percentiles\": " + percentiles(summary.delta_uv) + ",\n";
  out += fmt::format("  \"failed_runs\": {},\n", summary.failed_runs);
  // Only when asked for, so that other documents stay as they were.
  if (!spec.jncd.empty()) {
    out += "  \"jncd_share\": [";
    for (std::size_t i = 0; i < spec.jncd.size(); ++i) {
      out += fmt::format("{}{{\"jncd\": {}, \"share\": {}}}", i == 0 ? "" : ", ",
                         number(spec.jncd[i]), number(summary.jncd_share[i]));
    }
    out += "],\n";
  }
  out += "  \"samples\": [";
  return out;
}

std::string sweep_csv_header(const SweepSpec& spec) {
  return (sweeps_thickness(spec) ? "cf_thickness_r,cf_thickness_g,cf_thickness_b," : "") +
         csv_header(spec.columns);
}

std::string sweep_row(const SweepSpec& spec, const SweepGrid& grid, std::size_t index,
                      const DesignFigures& figures, bool csv) {
  if (!sweeps_thickness(spec))
    return csv ? csv_row(figures, spec.columns) : json_object(figures, spec.columns);
  // The thickness of each row leads it, as in the tolerance samples.
  const spectrum_lumora::FilterThickness t = grid.thickness(index);
  if (csv) {
    const auto value = [](double v) { return spectrum_text::table_number(v); };
    return fmt::format("{},{},{},", value(t.r), value(t.g), value(t.b)) +
           csv_row(figures, spec.columns);
  }
  std::string object = json_object(figures, spec.columns);
  object.insert(1,
                fmt::format("\"cf_thickness\":[{},{},{}],", number(t.r), number(t.g), number(t.b)));
  return object;
}

std::string tolerance_json_sample(std::size_t index, const ToleranceSample& s,
                                  bool thickness_varied) {
  // The thickness only when it was varied, so that other documents stay as they were.
  const std::string thickness =
      thickness_varied ? fmt::format("\"cf_thickness\": [{}, {}, {}], ", number(s.cf_thickness[0]),
                                     number(s.cf_thickness[1]), number(s.cf_thickness[2]))
                       : "";
  return fmt::format("{}{{{}\"delta_uv\": {}, \"design\": {}, \"filter_scale\": [{}, {}, {}]}}",
                     index == 0 ? "\n    " : ",\n    ", thickness, number(s.delta_uv),
                     json_object(s.figures), number(s.filter_scale[0]), number(s.filter_scale[1]),
                     number(s.filter_scale[2]));
}

std::string tolerance_json_tail(const ToleranceSummary& summary, const ToleranceSpec& spec) {
  std::string out = summary.sample_count == 0 ? "],\n" : "\n  ],\n";
  out += fmt::format("  \"seed\": {},\n", spec.seed);
  out += fmt::format("  \"target_hit_share\": {}\n}}", number(summary.target_hit_share));
  return out;
}

std::string tolerance_json(const ToleranceResult& result, const ToleranceSpec& spec) {
  std::string out = tolerance_json_head(result, spec);
  for (std::size_t i = 0; i < result.samples.size(); ++i) {
    out += tolerance_json_sample(i, result.samples[i], result.thickness_varied);
  }
  return out + tolerance_json_tail(result, spec);
}

std::string tolerance_csv_header(bool thickness_varied) {
  std::string out = "sample,filter_scale_r,filter_scale_g,filter_scale_b,";
  if (thickness_varied) out += "cf_thickness_r,cf_thickness_g,cf_thickness_b,";
  return out + "delta_uv," + csv_header();
}

std::string tolerance_csv_row(std::size_t index, const ToleranceSample& s, bool thickness_varied) {
  const auto value = [](double v) { return spectrum_text::table_number(v); };
  std::string out = fmt::format("\n{},{},{},{},", index, value(s.filter_scale[0]),
                                value(s.filter_scale[1]), value(s.filter_scale[2]));
  if (thickness_varied) {
    out += fmt::format("{},{},{},", value(s.cf_thickness[0]), value(s.cf_thickness[1]),
                       value(s.cf_thickness[2]));
  }
  return out + fmt::format("{},{}", value(s.delta_uv), csv_row(s.figures));
}

std::string tolerance_csv(const ToleranceResult& result) {
  std::string out = tolerance_csv_header(result.thickness_varied);
  for (std::size_t i = 0; i < result.samples.size(); ++i) {
    out += tolerance_csv_row(i, result.samples[i], result.thickness_varied);
  }
  return out;
}

}  // namespace spectrum_explore
