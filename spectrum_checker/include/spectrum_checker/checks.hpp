#pragma once
// The four-item eye-comfort judgement of a white spectrum and its report.
//
//   1 光生物安全: no energy at the short (UV) edge, and a simplified RG0 blue-light hazard estimate
//   2 蓝光-亮度比: share of the total energy within +-20 nm of the blue peak
//   3 蓝光-红/绿峰比: blue peak height over the green and over the red peak height
//   4 有危害蓝光占比: share of the 400-500 nm energy that lies in 415-460 nm

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_checker/error.hpp"
#include "spectrum_checker/spectrum.hpp"

namespace spectrum_checker {

// A wavelength band, both ends included (see band_tolerance_nm).
struct Band {
  double lo_nm;
  double hi_nm;
};

// Limits and bands of the judgement. The defaults are the standard values every white of the
// program is judged with.
struct JudgeConfig {
  double illuminance_lx = 500;       // assumed illuminance at the eye
  double distance_mm = 200;          // assumed viewing distance
  double source_radius_mm = 5;       // radius of the assumed Lambertian disc source
  double lb_limit = 100;             // blue-light hazard radiance limit, W m^-2 sr^-1 (RG0)
  Band blue_band{400, 500};          // searched for the blue peak
  Band green_band{500, 580};         // searched for the green peak
  Band red_band{580, 780};           // searched for the red peak
  Band hazard_band{415, 460};        // numerator of item 4
  Band hazard_ref_band{400, 500};    // denominator of item 4
  Band uv_edge_band{380, 384};       // short-wavelength edge of item 1
  double blue_half_width_nm = 20;    // half-width of the window around the blue peak
  double blue_ratio_max = 0.18;      // item 2 limit, fraction
  double peak_ratio_max = 1.8;       // item 3 limit, ratio
  double hazard_ratio_max = 0.45;    // item 4 limit, fraction (passes strictly below)
  double uv_edge_ratio_max = 0.001;  // item 1 UV limit, fraction
};

struct CheckItem {
  std::string id;  // "要求1" ... "要求4"
  std::string title;
  bool passed = false;
  std::string summary;
  std::vector<std::string> details;
};

// The figures behind the four items. A ratio whose denominator is not positive is +inf; a peak
// whose band holds no sample sits at 0 nm with value 0.
struct Metrics {
  double uv_edge_ratio = 0;   // UV edge maximum / spectrum peak
  double kb_blue_hazard = 0;  // K_B, W/lm
  double kb_rg0_limit = 0;    // K_B limit, W/lm
  double blue_peak_nm = 0;
  double blue_peak_value = 0;
  double blue_band_ratio = 0;  // item 2 fraction
  double green_peak_nm = 0;
  double green_peak_value = 0;
  double red_peak_nm = 0;
  double red_peak_value = 0;
  double blue_green_ratio = 0;
  double blue_red_ratio = 0;
  double hazard_blue_ratio = 0;  // item 4 fraction
};

struct Report {
  bool passed = false;  // all four items passed
  unsigned passed_count = 0;
  unsigned total = 0;                 // always 4
  unsigned points = 0;                // wavelength samples of the judged spectrum
  std::vector<std::string> warnings;  // about corrected input
  std::vector<std::string> notes;     // fixed explanations
  std::vector<CheckItem> checks;      // the four items in order
  Metrics metrics;

  // The plain-text form, one line per newline-terminated line.
  std::string render_text() const;
};

// Parse a SpectrumJson document, load it onto the standard grid and judge it.
std::expected<Report, CheckerError> judge_text(std::string_view text, const JudgeConfig& config);

// Refuses a spectrum whose values do not sum to more than zero, otherwise judges it.
std::expected<Report, CheckerError> judge_spectrum(WhiteSpectrum spectrum,
                                                   const JudgeConfig& config);

// The judgement itself; never fails (impossible ratios become +inf and fail their test).
Report judge(const WhiteSpectrum& spectrum, const JudgeConfig& config);

}  // namespace spectrum_checker
