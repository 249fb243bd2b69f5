#pragma once
// Mixing spectra by non-negative weights and scaling values to a peak of 1.

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "spectrum_grid/grid.hpp"
#include "spectrum_synthesizer/error.hpp"
#include "spectrum_synthesizer/spectrum.hpp"

namespace spectrum_synthesizer {

inline constexpr std::size_t kMinSpectra = 2;
inline constexpr std::size_t kMaxSpectra = 6;

// Weight a belongs to the first spectrum, b to the second, ... f to the sixth. Each must be finite
// and not negative; -0 counts as 0.
struct Coefficients {
  double a = 0;
  double b = 0;
  double c = 0;
  double d = 0;
  double e = 0;
  double f = 0;

  // The checked constructor ("new" is reserved in C++): the first coefficient in the order a to f
  // that is NaN or infinite gives NonFiniteCoefficient, one below zero NegativeCoefficient.
  static std::expected<Coefficients, SynthesisError> create(double a, double b, double c, double d,
                                                            double e, double f);
  // The same checks on an existing record.
  std::expected<void, SynthesisError> validate() const;
};

struct Normalized {
  std::vector<double> values;  // the input divided by `maximum`
  double maximum = 0;
};

struct SynthesisResult {
  std::vector<double> sum;         // weighted sum, spectrum_grid::count values
  std::vector<double> normalized;  // `sum` divided by `maximum`
  double maximum = 0;
};

// Weighted sum of 2 to 6 spectra: sum[j] = value[j] * w + sum[j], spectra in list order, a
// spectrum of weight 0 skipped. Weights beyond the number of spectra must be exactly 0.
std::expected<std::vector<double>, SynthesisError> combine(std::span<const Spectrum> spectra,
                                                           const Coefficients& weights);

// combine, then max_normalize of the sum.
std::expected<SynthesisResult, SynthesisError> synthesize(std::span<const Spectrum> spectra,
                                                          const Coefficients& weights);

// synthesize's normalised mix of plain value lists, each checked as Spectrum::from_values checks
// it (in list order) and then mixed and normalised the same way: the same values and the same
// errors as building the Spectrum records and calling synthesize, without copying the lists.
std::expected<std::vector<double>, SynthesisError> synthesize_normalized(
    std::span<const std::span<const double>> spectra, const Coefficients& weights);

// Divides every value by the largest. A largest value of exactly 0 gives all zeros (whatever
// negatives the input held) and maximum 0; a negative one is NegativeMaximum; an empty input
// EmptySequence; the first NaN or infinity met NonFiniteValue.
std::expected<Normalized, SynthesisError> max_normalize(std::span<const double> values);

// max_normalize in place; the maximum, or max_normalize's error with `values` left as they were.
std::expected<double, SynthesisError> max_normalize_in_place(std::span<double> values);

}  // namespace spectrum_synthesizer
