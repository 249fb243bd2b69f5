#pragma once

#include <optional>
#include <span>

namespace spectrum_core {

// Piecewise-linear value of the samples (xs, ys) at x, xs strictly increasing. None for a
// non-finite x, fewer than 2 points, lists of unequal length, x outside [xs.front(), xs.back()]
// (both ends inside), or a bracket with a non-finite value or a non-positive width.
std::optional<double> linear(std::span<const double> xs, std::span<const double> ys, double x);

}  // namespace spectrum_core
