#include "spectrum_core/interpolate.hpp"

#include <cmath>
#include <cstddef>

namespace spectrum_core {

std::optional<double> linear(std::span<const double> xs, std::span<const double> ys, double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const std::size_t n = xs.size();
  if (n < 2 || ys.size() != n) return std::nullopt;
  if (x < xs[0] || x > xs[n - 1]) return std::nullopt;

  // Bisection: a sample wavelength ends as lo, except the last one, which ends as hi.
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (x >= xs[mid]) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return detail::bracketed(xs, ys, lo, x);
}

bool sound_table(std::span<const double> xs, std::span<const double> ys) {
  const std::size_t n = xs.size();
  if (n < 2 || ys.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return false;
    if (i > 0 && !(xs[i] - xs[i - 1] > 0)) return false;
  }
  return true;
}

}  // namespace spectrum_core
