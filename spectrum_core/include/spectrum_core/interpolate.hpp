#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

namespace spectrum_core {

// Piecewise-linear value of the samples (xs, ys) at x, xs strictly increasing. None for a
// non-finite x, fewer than 2 points, lists of unequal length, x outside [xs.front(), xs.back()]
// (both ends inside), or a bracket with a non-finite value or a non-positive width.
std::optional<double> linear(std::span<const double> xs, std::span<const double> ys, double x);

// Whether linear() refuses none of the table's brackets: at least 2 points, lists of equal
// length, every value finite, xs strictly increasing.
bool sound_table(std::span<const double> xs, std::span<const double> ys);

namespace detail {

// linear()'s value between xs[lo] and xs[lo + 1] of a bracket it accepts.
inline double interpolated(std::span<const double> xs, std::span<const double> ys, std::size_t lo,
                           double x) {
  const std::size_t hi = lo + 1;
  // Dividing by a width of exactly 1 (a 1 nm grid) changes nothing, and a division is slow.
  const double width = xs[hi] - xs[lo];
  const double rise = (x - xs[lo]) * (ys[hi] - ys[lo]);
  return (width == 1 ? rise : rise / width) + ys[lo];
}

// linear()'s value between xs[lo] and xs[lo + 1], none for a bracket it refuses.
inline std::optional<double> bracketed(std::span<const double> xs, std::span<const double> ys,
                                       std::size_t lo, double x) {
  const std::size_t hi = lo + 1;
  if (!std::isfinite(xs[lo]) || !std::isfinite(xs[hi]) || !std::isfinite(ys[lo]) ||
      !std::isfinite(ys[hi]) || !(xs[hi] - xs[lo] > 0)) {
    return std::nullopt;
  }
  return interpolated(xs, ys, lo, x);
}

}  // namespace detail

// linear() for arguments that mostly come in non-decreasing order, as a spectrum is sampled: the
// bracket search walks on from the previous argument's bracket instead of bisecting from scratch.
// Same bracket (xs strictly increasing, as for linear()) and same arithmetic, so the same result
// as linear() for every argument, in any order.
class AscendingLinear {
 public:
  AscendingLinear(std::span<const double> xs, std::span<const double> ys) : xs_(xs), ys_(ys) {}
  // For a table known to be sound (sound_table): no bracket needs its checks.
  static AscendingLinear of_sound_table(std::span<const double> xs, std::span<const double> ys) {
    AscendingLinear sample(xs, ys);
    sample.sound_ = true;
    return sample;
  }

  std::optional<double> operator()(double x) {
    const std::size_t n = xs_.size();
    if (!std::isfinite(x) || n < 2 || ys_.size() != n) return std::nullopt;
    if (x < xs_[0] || x > xs_[n - 1]) return std::nullopt;
    // The bisection's bracket is the last lo <= n - 2 with xs[lo] <= x (xs strictly increasing).
    if (lo_ > n - 2 || x < xs_[lo_]) lo_ = 0;
    while (lo_ + 2 < n && xs_[lo_ + 1] <= x) ++lo_;
    if (sound_) return detail::interpolated(xs_, ys_, lo_, x);
    return detail::bracketed(xs_, ys_, lo_, x);
  }

 private:
  std::span<const double> xs_;
  std::span<const double> ys_;
  std::size_t lo_ = 0;
  bool sound_ = false;
};

}  // namespace spectrum_core
