/*
 * Judges a white spectrum against four requirements and writes the outcome as text, as an nlohmann
 * tree or through a JSON writer. judge_text parses and loads the input, then judge_spectrum turns
 * away a spectrum whose total is not positive before judge runs. judge first builds the Bands
 * view, the whole-spectrum sums and the configuration texts, which the items then share; item 3
 * also reuses the blue peak found for item 2. Each item appends one CheckItem and fills its
 * metrics, and the overall verdict is counted from those items at the end.
 */
#include "spectrum_checker/checks.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "spectrum_checker/checks_json.hpp"
#include "spectrum_checker/input.hpp"
#include "spectrum_checker/weights.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/format.hpp"

namespace spectrum_checker {
namespace {

using spectrum_text::fixed;
using spectrum_text::scientific;
using spectrum_text::shortest;

// Marks a ratio that has no usable denominator. It compares greater than any finite limit, so such
// a ratio fails a `<=` test without a branch of its own.
constexpr double inf = std::numeric_limits<double>::infinity();

// Luminous efficacy of radiation at 555 nm, lm/W (maximum of photopic vision).
constexpr double km_lm_per_w = 683;

// Must equal the number of checks that judge appends, because the overall verdict is passed_count
// == item_count. With a fifth check and this still at 4, four passes out of five would count as a
// full pass and five out of five would not.
constexpr unsigned item_count = 4;

std::string mark(bool passed) { return passed ? "✓" : "✗"; }

// A zero, negative or NaN denominator gives infinity, and so does 0 / 0, which plain division
// would turn into NaN. For example 0.9 over 0.6 gives 1.5, while 0.9 over 0 gives infinity.
double ratio_or_inf(double numerator, double denominator) {
  return denominator > 0 ? numerator / denominator : inf;
}

// One shared copy for the whole process: Bands compares spectra with it and grid_weights reads it,
// so index i means the same wavelength in both.
const std::vector<double>& standard_grid() {
  static const std::vector<double> grid = WhiteSpectrum::standard_wavelengths();
  return grid;
}

// B(λ) and V(λ) at the standard grid's wavelengths: the same values every time, so they are
// computed once per process (a thread-safe initialisation) rather than once per judgement.
struct GridWeights {
  std::array<double, spectrum_grid::count> b;
  std::array<double, spectrum_grid::count> v;
};

// Entry i belongs to the wavelength at index i of the standard grid, so the weights fit a
// spectrum's values only when that spectrum lies on exactly this grid.
const GridWeights& grid_weights() {
  static const GridWeights weights = [] {
    // The arrays start uninitialised; the loop below has to fill every index before the struct is
    // returned.
    GridWeights w;
    const std::vector<double>& grid = standard_grid();
    for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
      w.b[i] = blue_hazard_b(grid[i]);
      w.v[i] = photopic_v(grid[i]);
    }
    return w;
  }();
  return weights;
}

// WhiteSpectrum's band operations for one spectrum. On the standard grid (every loaded spectrum)
// the wavelengths ascend, so a band's samples are one run of indices, found by bisection with the
// band test's own comparisons; summing or searching that run visits the samples the full scan
// would take, in the same order, so the results are the same to the bit. Elsewhere the scan.
class Bands {
 public:
  // Keeps a reference, so the spectrum must outlive this object. The grid is compared once, here,
  // and exactly: a single wavelength that differs in its last bit selects the scan, and
  // wavelengths changed later would leave standard_ stale.
  explicit Bands(const WhiteSpectrum& s) : s_(s), standard_(s.wavelengths == standard_grid()) {}

  bool on_standard_grid() const { return standard_; }

  double sum(double lo_nm, double hi_nm) const {
    if (!standard_) return s_.sum_over_band(lo_nm, hi_nm);
    const auto [first, last] = run_of(lo_nm, hi_nm);
    double sum = 0;
    // Adds one by one from 0 in ascending order. Floating-point addition is not associative, so
    // differences of prefix sums, for instance, could change the last bits against sum_over_band.
    for (std::size_t i = first; i < last; ++i) sum += s_.values[i];
    return sum;
  }
  double sum(const Band& band) const { return sum(band.lo_nm, band.hi_nm); }

  // An empty run gives nullopt, which keeps "no sample in the band" apart from "the highest sample
  // is 0".
  std::optional<BandPeak> peak(double lo_nm, double hi_nm) const {
    if (!standard_) return s_.max_in_band(lo_nm, hi_nm);
    const auto [first, last] = run_of(lo_nm, hi_nm);
    std::optional<BandPeak> best;
    for (std::size_t i = first; i < last; ++i) {
      // The strict comparison keeps the lowest wavelength on a tie: 0.8 at both 450 and 451 nm
      // reports 450. The first sample is taken whatever its value, so an all-zero band still
      // reports its first wavelength.
      if (!best || s_.values[i] > best->value) best = BandPeak{s_.wavelengths[i], s_.values[i]};
    }
    return best;
  }
  // Replaces a missing peak by a default BandPeak, so items 2 and 3 can use the result without
  // testing for an empty band.
  BandPeak peak_or_zero(const Band& band) const {
    return peak(band.lo_nm, band.hi_nm).value_or(BandPeak{});
  }

 private:
  // [first, last): the samples with lo - tol <= lambda <= hi + tol (none for a NaN edge).
  std::pair<std::size_t, std::size_t> run_of(double lo_nm, double hi_nm) const {
    const std::vector<double>& grid = s_.wavelengths;
    // standard_ vouches for the wavelengths only. Limiting the search to the shorter vector keeps
    // the returned indices valid for values as well.
    const std::size_t n = std::min(grid.size(), s_.values.size());
    const auto begin = grid.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(n);
    // The negated form matters for NaN: with a NaN lower edge the predicate holds for every
    // sample, first lands on end and the run is empty. `nm < lo` would be false throughout and
    // start the run at index 0.
    const auto first = std::partition_point(
        begin, end, [&](double nm) { return !(lo_nm - band_tolerance_nm <= nm); });
    // Searching from first rather than begin guarantees last >= first, so a band with hi below lo
    // is empty instead of a reversed range. For 400 to 500 nm, with a tolerance under 1 nm, first
    // is 20 and last is 121, which makes 101 samples.
    const auto last = std::partition_point(
        first, end, [&](double nm) { return nm <= hi_nm + band_tolerance_nm; });
    return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(last - begin)};
  }

  const WhiteSpectrum& s_;
  bool standard_;
};

// Limit of K_B for RG0 under the assumed viewing: the luminance of a Lambertian disc of radius r
// that gives illuminance E at distance D is L = E D^2 / (pi r^2), in cd/m^2 with D and r in metres.
double kb_rg0_limit(const JudgeConfig& c) {
  // K_B times luminance is the blue-weighted radiance, so dividing the radiance limit by the
  // assumed luminance gives the largest K_B allowed. As an illustration, 500 lx at 200 mm from a
  // disc of radius 10 mm gives 500 × 0.04 / (π × 0.0001) ≈ 63662 cd/m²; a limit of 100 then allows
  // about 1.57e-3 W/lm.
  const double d_m = c.distance_mm / 1000;
  const double r_m = c.source_radius_mm / 1000;
  const double luminance = c.illuminance_lx * d_m * d_m / (r_m * std::numbers::pi * r_m);
  return c.lb_limit / luminance;
}

// The configuration's numbers as the messages write them.
struct ConfigTexts {
  std::string illuminance, distance, radius;                               // the assumed viewing
  std::string uv_lo, uv_hi, uv_limit_percent;                              // item 1
  std::string kb_limit;                                                    // item 1
  std::string blue_lo, blue_hi, blue_half_width;                           // item 2 and 3
  std::string blue_limit_percent;                                          // item 2
  std::string green_lo, green_hi, red_lo, red_hi;                          // item 3
  std::string peak_ratio_max;                                              // item 3
  std::string hazard_lo, hazard_hi, ref_lo, ref_hi, hazard_limit_percent;  // item 4

  // Rounding here affects the messages only; the checks compare with the unrounded configuration.
  // A share limit of 0.254 is written as 25 percent but still applied as 0.254. Fractions are
  // multiplied by 100 before they are formatted.
  static ConfigTexts of(const JudgeConfig& c) {
    // Designated initialisers have to follow the declaration order of the members, so a new text
    // goes into the same place in both lists.
    return {
        .illuminance = shortest(c.illuminance_lx),
        .distance = shortest(c.distance_mm),
        .radius = shortest(c.source_radius_mm),
        .uv_lo = shortest(c.uv_edge_band.lo_nm),
        .uv_hi = shortest(c.uv_edge_band.hi_nm),
        .uv_limit_percent = fixed(c.uv_edge_ratio_max * 100, 2),
        .kb_limit = scientific(kb_rg0_limit(c), 3),
        .blue_lo = shortest(c.blue_band.lo_nm),
        .blue_hi = shortest(c.blue_band.hi_nm),
        .blue_half_width = shortest(c.blue_half_width_nm),
        .blue_limit_percent = fixed(c.blue_ratio_max * 100, 0),
        .green_lo = shortest(c.green_band.lo_nm),
        .green_hi = shortest(c.green_band.hi_nm),
        .red_lo = shortest(c.red_band.lo_nm),
        .red_hi = shortest(c.red_band.hi_nm),
        .peak_ratio_max = fixed(c.peak_ratio_max, 1),
        .hazard_lo = fixed(c.hazard_band.lo_nm, 0),
        .hazard_hi = fixed(c.hazard_band.hi_nm, 0),
        .ref_lo = fixed(c.hazard_ref_band.lo_nm, 0),
        .ref_hi = fixed(c.hazard_ref_band.hi_nm, 0),
        .hazard_limit_percent = fixed(c.hazard_ratio_max * 100, 0),
    };
  }
};

// The texts of the configuration: every judgement of the program uses the standard one, whose
// texts are written once per process (a thread-safe initialisation); another configuration's are
// written into `other` for its judgement. Configurations equal bit for bit write the same texts.
const ConfigTexts& texts_of(const JudgeConfig& c, std::optional<ConfigTexts>& other) {
  // memcmp also compares padding bytes, whose contents are unspecified. A size of exactly 21
  // doubles leaves no room for padding, and a member added to JudgeConfig stops the build here
  // until this comparison is looked at again.
  static_assert(sizeof(JudgeConfig) == 21 * sizeof(double), "a JudgeConfig is 21 doubles");
  static const JudgeConfig standard;
  static const ConfigTexts standard_texts = ConfigTexts::of(standard);
  // A bitwise comparison errs only towards extra work: 0.0 and -0.0 count as different, and the
  // texts are then simply written afresh.
  if (std::memcmp(&c, &standard, sizeof c) == 0) return standard_texts;
  // The returned reference points into the caller's optional, so that optional must live as long
  // as the texts are used.
  return other.emplace(ConfigTexts::of(c));
}

// The figures of the whole spectrum: the peak and the total of the values, and the sums weighted
// by B(λ) and by V(λ). On the standard grid one pass makes all four, each the same sum, taken in
// the same order, as a loop of its own would make.
struct SpectrumSums {
  double peak = 0;  // folded from 0, as WhiteSpectrum::max_value
  double total = 0;
  double hazard = 0;    // Σ B(λ) × value
  double luminous = 0;  // Σ V(λ) × value
};

SpectrumSums sums_of(const WhiteSpectrum& s, const Bands& bands) {
  SpectrumSums sums;
  // Both tests are needed: the first looks at the wavelengths alone, and the loop below indexes
  // values up to the full grid count.
  if (bands.on_standard_grid() && s.values.size() == spectrum_grid::count) {
    const GridWeights& weights = grid_weights();
    for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
      const double value = s.values[i];
      // The running peak comes first because std::max returns its first argument when the
      // comparison is false, which is the case for a NaN value.
      sums.peak = std::max(sums.peak, value);
      sums.total += value;
      sums.hazard += weights.b[i] * value;
      sums.luminous += weights.v[i] * value;
    }
    return sums;
  }
  sums.peak = s.max_value();
  sums.total = s.total();
  // The peak and the total above take in every value, but a weight needs a wavelength, so the
  // weighted sums stop at the shorter vector.
  const std::size_t n = std::min(s.wavelengths.size(), s.values.size());
  for (std::size_t i = 0; i < n; ++i) {
    sums.hazard += blue_hazard_b(s.wavelengths[i]) * s.values[i];
    sums.luminous += photopic_v(s.wavelengths[i]) * s.values[i];
  }
  return sums;
}

// Carries the raw figures beside the finished check, so judge can store them as metrics without
// computing them again or reading them back from the text.
struct Item1 {
  CheckItem item;
  double uv_edge_ratio;
  double kb_blue_hazard;
  double kb_rg0_limit;
};

// Combines two independent tests, the UV edge ratio and the blue-light hazard K_B, and the item
// passes only when both do. The summary and details carry a separate mark for each, which shows
// which one failed.
Item1 photobiological_safety(const SpectrumSums& sums, const Bands& bands, const JudgeConfig& c,
                             const ConfigTexts& t) {
  const double peak = sums.peak;
  const auto uv_peak = bands.peak(c.uv_edge_band.lo_nm, c.uv_edge_band.hi_nm);
  const double uv = uv_peak ? uv_peak->value : 0;
  // Without a positive peak there is nothing to relate the UV value to, and infinity fails the
  // test. Otherwise 0.002 in the edge band against a peak of 1.0 gives 0.002, shown as 0.2
  // percent.
  const double uv_edge_ratio = peak <= 0 ? inf : uv / peak;
  const bool uv_passed = uv_edge_ratio <= c.uv_edge_ratio_max;

  // Hazard-weighted over luminous-weighted sums; the common 1 nm step cancels in the ratio.
  const double sum_b = sums.hazard;
  const double sum_v = sums.luminous;
  // The factor 683 turns the V-weighted sum into lumens, which makes the result W/lm. A hazard sum
  // of 60 and a luminous sum of 100 give 60 / 68300 ≈ 8.78e-4.
  const double kb = sum_v > 0 ? sum_b / (sum_v * km_lm_per_w) : inf;

  const double kb_limit = kb_rg0_limit(c);
  // The test of sum_v is not redundant: a configured illuminance of 0 makes the limit infinite,
  // and inf <= inf would hold.
  const bool hazard_passed = sum_v > 0 && kb <= kb_limit;

  CheckItem item{
      .id = "要求1",
      .title = "光生物安全（IEC 62471 RG0 · 无 <380 nm UV）",
      .passed = uv_passed && hazard_passed,
      .summary = fmt::format(FMT_COMPILE("无 UV（端点法）{}；RG0 蓝光危害（简化）{}"),
                             mark(uv_passed), mark(hazard_passed)),
      .details = {},
  };
  // Four decimals for the measured ratio against two for the limit, so a narrow failure stays
  // readable, such as 1.0004 against 1.00.
  item.details.push_back(fmt::format(
      FMT_COMPILE("UV 端点检查：{}–{} nm 最大值 / 全谱峰值 = {}%（上限 {}%）→ {}"), t.uv_lo,
      t.uv_hi, fixed(uv_edge_ratio * 100, 4), t.uv_limit_percent, mark(uv_passed)));
  // K_B is infinite in this case, so the message gives the reason in words instead of printing a
  // figure and its limit.
  if (sum_v <= 0) {
    item.details.push_back(fmt::format(
        FMT_COMPILE("RG0 蓝光危害（简化）：光谱光视效能之和为 0，无法计算 K_B → {}"), mark(false)));
  } else {
    item.details.push_back(fmt::format(
        FMT_COMPILE("RG0 蓝光危害（简化）：K_B = {} W/lm（上限 {}，由 {} lx @ {} mm、光源半径 {} "
                    "mm 假设推得）→ {}"),
        scientific(kb, 3), t.kb_limit, t.illuminance, t.distance, t.radius, mark(hazard_passed)));
  }
  return {std::move(item), uv_edge_ratio, kb, kb_limit};
}

}  // namespace

// Does not reject a dark spectrum itself: called directly with all-zero values and finite limits,
// it returns a report in which all four checks fail. The checks are appended in the order in which
// the reports list them.
Report judge(const WhiteSpectrum& s, const JudgeConfig& c) {
  const Bands bands(s);
  const SpectrumSums sums = sums_of(s, bands);
  const double total = sums.total;
  // Declared before t and kept to the end of the function, because t may refer to the texts stored
  // in it.
  std::optional<ConfigTexts> other_texts;
  const ConfigTexts& t = texts_of(c, other_texts);
  Report report;
  Metrics& m = report.metrics;

  // The counts lead to warnings only; no check reads them, so they cannot change the verdict.
  if (s.null_count > 0) {
    report.warnings.push_back(fmt::format(
        FMT_COMPILE("输入含 {} 个空值（null），按 0 计入求和、不参与峰值搜索。"), s.null_count));
  }
  if (s.negative_count > 0) {
    report.warnings.push_back(
        fmt::format(FMT_COMPILE("输入含 {} 个负值，已截断为 0。"), s.negative_count));
  }
  report.notes.push_back(
      "输入仅覆盖 380–780 nm，无法观测 <380 nm 的 UV 成分；UV 项按端点阈值法近似判定。");
  report.notes.push_back(fmt::format(
      FMT_COMPILE(
          "RG0 为相对光谱简化评估（假设 {} lx @ {} mm、朗伯圆盘光源半径 {} mm），非 IEC 62471 "
          "认证级结论。"),
      t.illuminance, t.distance, t.radius));

  // Item 1.
  Item1 item1 = photobiological_safety(sums, bands, c, t);
  m.uv_edge_ratio = item1.uv_edge_ratio;
  m.kb_blue_hazard = item1.kb_blue_hazard;
  m.kb_rg0_limit = item1.kb_rg0_limit;
  report.checks.push_back(std::move(item1.item));

  // Item 2: energy share of the window centred on the blue peak. The window is clamped to the
  // standard grid's ends, whatever the configured bands.
  const BandPeak blue = bands.peak_or_zero(c.blue_band);
  m.blue_peak_nm = blue.wavelength_nm;
  m.blue_peak_value = blue.value;
  // With a half width of 20 nm, a peak at 455 nm gives the window 435 to 475 nm, while a peak at
  // 385 nm gives 380 to 405 nm because the lower end is clamped.
  const double lo = std::max(blue.wavelength_nm - c.blue_half_width_nm,
                             static_cast<double>(spectrum_grid::first_nm));
  const double hi = std::min(blue.wavelength_nm + c.blue_half_width_nm,
                             static_cast<double>(spectrum_grid::last_nm));
  const double band = bands.sum(lo, hi);
  // Numerator and denominator are plain sums over the same 1 nm samples, so the step cancels: 30
  // out of 120 gives 0.25. Equality with the limit still passes.
  m.blue_band_ratio = ratio_or_inf(band, total);
  const bool blue_share_passed = m.blue_band_ratio <= c.blue_ratio_max;
  report.checks.push_back(CheckItem{
      .id = "要求2",
      .title = "蓝光-亮度比",
      .passed = blue_share_passed,
      .summary = fmt::format(
          FMT_COMPILE("蓝峰 {}@{} nm，{}–{} nm 能量占比 {}%（上限 {}%，不得超过）→ {}"),
          fixed(blue.value, 3), fixed(blue.wavelength_nm, 0), fixed(lo, 0), fixed(hi, 0),
          fixed(m.blue_band_ratio * 100, 2), t.blue_limit_percent, mark(blue_share_passed)),
      .details = {fmt::format(FMT_COMPILE("带宽内能量和 = {}，全谱（380–780 nm）能量和 = {}"),
                              fixed(band, 6), fixed(total, 6)),
                  fmt::format(FMT_COMPILE("蓝光区间：{}–{} nm，带宽半宽 ±{} nm"), t.blue_lo,
                              t.blue_hi, t.blue_half_width)},
  });

  // Item 3: blue peak against the green and the red peak.
  const BandPeak green = bands.peak_or_zero(c.green_band);
  const BandPeak red = bands.peak_or_zero(c.red_band);
  m.green_peak_nm = green.wavelength_nm;
  m.green_peak_value = green.value;
  m.red_peak_nm = red.wavelength_nm;
  m.red_peak_value = red.value;
  // A green or red band with no positive peak gives infinity and fails under a finite limit, even
  // when the blue peak is 0 too. The limit itself is inclusive.
  m.blue_green_ratio = ratio_or_inf(blue.value, green.value);
  m.blue_red_ratio = ratio_or_inf(blue.value, red.value);
  const bool green_passed = m.blue_green_ratio <= c.peak_ratio_max;
  const bool red_passed = m.blue_red_ratio <= c.peak_ratio_max;
  const bool peaks_passed = green_passed && red_passed;
  report.checks.push_back(CheckItem{
      .id = "要求3",
      .title = "蓝光-红/绿峰比",
      .passed = peaks_passed,
      .summary = fmt::format(
          FMT_COMPILE("蓝峰 {}@{} nm / 绿峰 {}@{} nm = {} {}；蓝峰 / 红峰 {}@{} nm = {} "
                      "{}（上限 {}，均不得超过）→ {}"),
          fixed(blue.value, 3), fixed(blue.wavelength_nm, 0), fixed(green.value, 3),
          fixed(green.wavelength_nm, 0), fixed(m.blue_green_ratio, 3), mark(green_passed),
          fixed(red.value, 3), fixed(red.wavelength_nm, 0), fixed(m.blue_red_ratio, 3),
          mark(red_passed), t.peak_ratio_max, mark(peaks_passed)),
      .details = {fmt::format(
                      FMT_COMPILE("蓝光区间：{}–{} nm；绿峰区间：{}–{} nm；红峰区间：{}–{} nm"),
                      t.blue_lo, t.blue_hi, t.green_lo, t.green_hi, t.red_lo, t.red_hi),
                  fmt::format(FMT_COMPILE("两个比值（蓝/绿、蓝/红）必须同时 ≤ {} 才判 ✓"),
                              t.peak_ratio_max)},
  });

  // Item 4: hazardous share of the blue band; passes strictly below the limit.
  const double num = bands.sum(c.hazard_band);
  const double den = bands.sum(c.hazard_ref_band);
  // Divides before den is tested. With den = 0 this yields infinity or NaN rather than a trap, and
  // the uses below look at den first, so that value reaches neither the verdict, the metric nor
  // the message.
  const double ratio = num / den;
  const bool hazard_share_passed = den > 0 && ratio < c.hazard_ratio_max;
  // Stores infinity rather than the NaN of 0 / 0, so an undefined share looks the same in the
  // metrics as in items 1 to 3.
  m.hazard_blue_ratio = den > 0 ? ratio : inf;
  report.checks.push_back(CheckItem{
      .id = "要求4",
      .title = "有危害蓝光占比",
      .passed = hazard_share_passed,
      .summary =
          den <= 0
              ? fmt::format(FMT_COMPILE("分母区间（{}–{} nm）能量为 0，无法计算比值 → {}"),
                            t.ref_lo, t.ref_hi, mark(false))
              : fmt::format(FMT_COMPILE("{}–{} nm / {}–{} nm = {}%（上限 {}%，严格小于）→ {}"),
                            t.hazard_lo, t.hazard_hi, t.ref_lo, t.ref_hi, fixed(ratio * 100, 2),
                            t.hazard_limit_percent, mark(hazard_share_passed)),
      .details = {fmt::format(FMT_COMPILE("分子（{}–{} nm）= {}，分母（{}–{} nm）= {}"),
                              t.hazard_lo, t.hazard_hi, fixed(num, 6), t.ref_lo, t.ref_hi,
                              fixed(den, 6))},
  });

  // Counted from the stored checks, so the total cannot disagree with the marks printed for the
  // individual items.
  report.passed_count =
      static_cast<unsigned>(std::count_if(report.checks.begin(), report.checks.end(),
                                          [](const CheckItem& item) { return item.passed; }));
  report.total = item_count;
  report.points = static_cast<unsigned>(s.wavelengths.size());
  report.passed = report.passed_count == item_count;
  return report;
}

std::expected<Report, CheckerError> judge_spectrum(WhiteSpectrum spectrum,
                                                   const JudgeConfig& config) {
  // Written as a negation so that a NaN total is rejected along with zero; `total <= 0` would let
  // NaN through.
  if (!(spectrum.total() > 0)) return std::unexpected(Invalid{"光谱强度全为 0，无法判定。"});
  return judge(spectrum, config);
}

// The stage that fails decides the error type. Malformed text or a missing spectrum field stops in
// the parser and becomes Json; an empty intensity array parses well, fails in load and becomes
// Invalid.
std::expected<Report, CheckerError> judge_text(std::string_view text, const JudgeConfig& config) {
  auto document = parse_spectrum_json(text);
  if (!document) return std::unexpected(Json{std::move(document.error())});
  auto spectrum = SpectrumJson::load(*document);
  if (!spectrum) return std::unexpected(Invalid{std::move(spectrum.error())});
  return judge_spectrum(std::move(*spectrum), config);
}

// Formats only what judge has stored and recomputes nothing, so the text agrees with the JSON
// forms. The wavelength range in the header is fixed wording; just the number of points comes from
// the report.
std::string Report::render_text() const {
  // The parentheses matter: with braces the string would hold the two characters numbered 40 and
  // '-' instead of forty dashes.
  const std::string rule(40, '-');
  std::string out;
  out += fmt::format("白光光谱判定报告（{} 点，380–780 nm，1 nm）\n", points);
  out += rule + "\n";
  for (const CheckItem& item : checks) {
    out += fmt::format("{} {}：{}\n", item.id, item.title, mark(item.passed));
    out += fmt::format("    实测：{}\n", item.summary);
    for (const std::string& detail : item.details) out += fmt::format("    · {}\n", detail);
  }
  out += rule + "\n";
  out += fmt::format("结论：{}/{} 通过 → 整体 {}\n", passed_count, total, mark(passed));
  for (const std::string& warning : warnings) out += fmt::format("[告警] {}\n", warning);
  for (const std::string& note : notes) out += fmt::format("[说明] {}\n", note);
  return out;
}

nlohmann::json to_json(const CheckItem& item) {
  // nlohmann reads a braced list as an object when every element is a pair that starts with a
  // string; otherwise it becomes an array.
  return nlohmann::json{{"id", item.id},
                        {"title", item.title},
                        {"passed", item.passed},
                        {"summary", item.summary},
                        {"details", item.details}};
}

nlohmann::json to_json(const Metrics& m) {
  // Infinite ratios stay infinite here; the writer turns them into null.
  return nlohmann::json{{"uv_edge_ratio", m.uv_edge_ratio},
                        {"kb_blue_hazard", m.kb_blue_hazard},
                        {"kb_rg0_limit", m.kb_rg0_limit},
                        {"blue_peak_nm", m.blue_peak_nm},
                        {"blue_peak_value", m.blue_peak_value},
                        {"blue_band_ratio", m.blue_band_ratio},
                        {"green_peak_nm", m.green_peak_nm},
                        {"green_peak_value", m.green_peak_value},
                        {"red_peak_nm", m.red_peak_nm},
                        {"red_peak_value", m.red_peak_value},
                        {"blue_green_ratio", m.blue_green_ratio},
                        {"blue_red_ratio", m.blue_red_ratio},
                        {"hazard_blue_ratio", m.hazard_blue_ratio}};
}

nlohmann::json to_json(const Report& report) {
  // Created explicitly as an array so that a report without checks gives [] and not null.
  nlohmann::json checks = nlohmann::json::array();
  for (const CheckItem& item : report.checks) checks.push_back(to_json(item));
  return nlohmann::json{{"passed", report.passed},     {"passed_count", report.passed_count},
                        {"total", report.total},       {"points", report.points},
                        {"warnings", report.warnings}, {"notes", report.notes},
                        {"checks", std::move(checks)}, {"metrics", to_json(report.metrics)}};
}

// Members in the order to_json's keys sort into.
void write_json(spectrum_text::JsonWriter& out, const Report& report) {
  // The order is written out by hand, so a new field has to be added both here and in to_json, at
  // its sorted place. A name that is a prefix of another comes first, as passed does before
  // passed_count.
  out.begin_object();
  out.key("checks").begin_array();
  for (const CheckItem& item : report.checks) {
    out.begin_object();
    out.key("details").string_array(item.details);
    out.key("id").string(item.id);
    out.key("passed").boolean(item.passed);
    out.key("summary").string(item.summary);
    out.key("title").string(item.title);
    out.end_object();
  }
  out.end_array();
  const Metrics& m = report.metrics;
  out.key("metrics").begin_object();
  out.key("blue_band_ratio").number(m.blue_band_ratio);
  out.key("blue_green_ratio").number(m.blue_green_ratio);
  out.key("blue_peak_nm").number(m.blue_peak_nm);
  out.key("blue_peak_value").number(m.blue_peak_value);
  out.key("blue_red_ratio").number(m.blue_red_ratio);
  out.key("green_peak_nm").number(m.green_peak_nm);
  out.key("green_peak_value").number(m.green_peak_value);
  out.key("hazard_blue_ratio").number(m.hazard_blue_ratio);
  out.key("kb_blue_hazard").number(m.kb_blue_hazard);
  out.key("kb_rg0_limit").number(m.kb_rg0_limit);
  out.key("red_peak_nm").number(m.red_peak_nm);
  out.key("red_peak_value").number(m.red_peak_value);
  out.key("uv_edge_ratio").number(m.uv_edge_ratio);
  out.end_object();
  out.key("notes").string_array(report.notes);
  out.key("passed").boolean(report.passed);
  out.key("passed_count").unsigned_number(report.passed_count);
  out.key("points").unsigned_number(report.points);
  out.key("total").unsigned_number(report.total);
  out.key("warnings").string_array(report.warnings);
  out.end_object();
}

}  // namespace spectrum_checker
