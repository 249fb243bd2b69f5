#include "spectrum_synthesizer/synth.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "spectrum_grid/finite.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_synthesizer {
namespace {

struct NamedWeight {
  char name;
  double value;
};

std::array<NamedWeight, kMaxSpectra> named(const Coefficients& w) {
  return {{{'a', w.a}, {'b', w.b}, {'c', w.c}, {'d', w.d}, {'e', w.e}, {'f', w.f}}};
}

}  // namespace

std::expected<Coefficients, SynthesisError> Coefficients::create(double a, double b, double c,
                                                                 double d, double e, double f) {
  const Coefficients weights{a, b, c, d, e, f};
  if (auto checked = weights.validate(); !checked) return std::unexpected(checked.error());
  return weights;
}

std::expected<void, SynthesisError> Coefficients::validate() const {
  for (const auto& [name, value] : named(*this)) {
    if (!std::isfinite(value)) return std::unexpected(NonFiniteCoefficient{name, value});
    if (value < 0) return std::unexpected(NegativeCoefficient{name, value});
  }
  return {};
}

namespace {

// combine on lists that hold spectrum_grid::count values each.
std::expected<std::vector<double>, SynthesisError> combine_lists(
    std::span<const std::span<const double>> spectra, const Coefficients& weights) {
  const std::size_t n = spectra.size();
  if (n < kMinSpectra || n > kMaxSpectra) {
    return std::unexpected(SpectrumCount{kMinSpectra, kMaxSpectra, n});
  }
  if (auto checked = weights.validate(); !checked) return std::unexpected(checked.error());
  const auto all = named(weights);
  for (std::size_t position = n + 1; position <= kMaxSpectra; ++position) {
    const auto& [name, value] = all[position - 1];
    if (value != 0) return std::unexpected(ExtraCoefficient{n, name, position});
  }

  std::vector<double> sum(spectrum_grid::count, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = all[i].value;
    if (w == 0) continue;
    const std::span<const double> values = spectra[i];
    assert(values.size() == spectrum_grid::count);
    for (std::size_t j = 0; j < spectrum_grid::count; ++j) sum[j] = values[j] * w + sum[j];
  }
  return sum;
}

}  // namespace

std::expected<std::vector<double>, SynthesisError> combine(std::span<const Spectrum> spectra,
                                                           const Coefficients& weights) {
  if (spectra.size() > kMaxSpectra) {
    return std::unexpected(SpectrumCount{kMinSpectra, kMaxSpectra, spectra.size()});
  }
  std::array<std::span<const double>, kMaxSpectra> lists{};
  for (std::size_t i = 0; i < spectra.size(); ++i) lists[i] = spectra[i].values();
  return combine_lists(std::span(lists.data(), spectra.size()), weights);
}

std::expected<std::vector<double>, SynthesisError> synthesize_normalized(
    std::span<const std::span<const double>> spectra, const Coefficients& weights) {
  for (const std::span<const double> values : spectra) {
    if (auto fault = Spectrum::fault_of(values)) return std::unexpected(std::move(*fault));
  }
  auto sum = combine_lists(spectra, weights);
  if (!sum) return std::unexpected(std::move(sum.error()));
  if (auto maximum = max_normalize_in_place(*sum); !maximum) {
    return std::unexpected(std::move(maximum.error()));
  }
  return std::move(*sum);
}

std::expected<SynthesisResult, SynthesisError> synthesize(std::span<const Spectrum> spectra,
                                                          const Coefficients& weights) {
  auto sum = combine(spectra, weights);
  if (!sum) return std::unexpected(std::move(sum.error()));
  auto normalized = max_normalize(*sum);
  if (!normalized) return std::unexpected(std::move(normalized.error()));
  return SynthesisResult{std::move(*sum), std::move(normalized->values), normalized->maximum};
}

std::expected<double, SynthesisError> max_normalize_in_place(std::span<double> values) {
  if (values.empty()) return std::unexpected(EmptySequence{});
  if (!spectrum_grid::all_finite(values)) return std::unexpected(NonFiniteValue{});
  const double maximum = spectrum_grid::largest_finite(values);
  if (maximum < 0) return std::unexpected(NegativeMaximum{maximum});
  if (maximum == 0) {
    std::ranges::fill(values, 0.0);
    return 0.0;
  }
  // A division by exactly 1 changes nothing (and divisions are slow): a peak-normalised input.
  if (maximum != 1) {
    for (double& v : values) v /= maximum;
  }
  return maximum;
}

std::expected<Normalized, SynthesisError> max_normalize(std::span<const double> values) {
  std::vector<double> divided(values.begin(), values.end());
  auto maximum = max_normalize_in_place(divided);
  if (!maximum) return std::unexpected(std::move(maximum.error()));
  return Normalized{std::move(divided), *maximum};
}

}  // namespace spectrum_synthesizer
