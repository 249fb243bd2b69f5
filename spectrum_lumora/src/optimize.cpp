#include "spectrum_lumora/optimize.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "spectrum_text/format.hpp"

namespace spectrum_lumora {
namespace {

using spectrum_text::bracketed_list;
using spectrum_text::fixed;

bool within(const Chromaticity& xy, const TargetWhitePoint& target) {
  return std::fabs(xy.x - target.x) <= target.tolerance &&
         std::fabs(xy.y - target.y) <= target.tolerance;
}

double clamp_share(double share) { return std::min(1.0, std::max(share_floor, share)); }

}  // namespace

std::optional<std::array<double, 3>> solve_3x3(Matrix3 a, std::array<double, 3> rhs) {
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t pivot = i;
    for (std::size_t r = i + 1; r < 3; ++r) {
      if (std::fabs(a[r][i]) >= std::fabs(a[pivot][i])) pivot = r;
    }
    if (std::fabs(a[pivot][i]) < singular_pivot) return std::nullopt;
    std::swap(a[pivot], a[i]);
    std::swap(rhs[pivot], rhs[i]);
    for (std::size_t r = 0; r < 3; ++r) {
      if (r == i) continue;
      const double f = a[r][i] / a[i][i];
      for (std::size_t c = i; c < 3; ++c) a[r][c] -= f * a[i][c];
      rhs[r] -= f * rhs[i];
    }
  }
  return std::array<double, 3>{rhs[0] / a[0][0], rhs[1] / a[1][1], rhs[2] / a[2][2]};
}

std::expected<OptimizeResult, LumoraError> optimize(const std::array<Tristimulus, 3>& channels,
                                                    const TargetWhitePoint& target,
                                                    const EvaluateWhite& evaluate) {
  const double tx = target.x;
  const double ty = target.y;
  if (!(ty > 0 && tx > 0 && tx + ty < 1)) {
    return std::unexpected(InvalidInputError{"目标白点 xy 非法（需 y>0 且 x+y<1）"});
  }
  const std::array<double, 3> t = {tx / ty, 1.0, (1 - tx - ty) / ty};
  Matrix3 m{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t channel = 0; channel < 3; ++channel) m[row][channel] = channels[channel][row];
  }
  const auto w = solve_3x3(m, t);
  if (!w) {
    return std::unexpected(OptimizeError{"通道三刺激值矩阵奇异（通道光谱线性相关），无法求解占比"});
  }
  if ((*w)[0] < 0 || (*w)[1] < 0 || (*w)[2] < 0) {
    return std::unexpected(
        OptimizeError{"无可行解：目标白点 (" + fixed(tx, 3) + ", " + fixed(ty, 3) +
                      ") 在 B/G/R 三色点构成的三角形外（权重 w = " + bracketed_list(*w) + "）。"});
  }
  const double sum = (*w)[0] + (*w)[1] + (*w)[2];
  Shares s = {(*w)[0] / sum, (*w)[1] / sum, (*w)[2] / sum};
  if (s[0] < share_floor || s[1] < share_floor || s[2] < share_floor) {
    return std::unexpected(OptimizeError{"无可行解：白点寻优需要占比份额 " + bracketed_list(s) +
                                         "，其中存在低于下限 0.01 的通道。"});
  }

  Chromaticity xy = evaluate(s);
  std::uint32_t evals = 1;
  if (within(xy, target)) return OptimizeResult{"closed_form", s, xy.x, xy.y, evals};

  // Newton polish: blue stays fixed; red steers x, green steers y, each by a forward difference.
  while (true) {
    const double c = s[2];
    const double e = clamp_share(derivative_step_factor * c);
    const double x_e = evaluate({s[0], s[1], e}).x;
    const double dx = (x_e - xy.x) / (e - c);
    if (std::fabs(dx) > derivative_floor) s[2] = clamp_share(c - (xy.x - tx) / dx);

    const double g = s[1];
    const double h = clamp_share(derivative_step_factor * g);
    const double y_h = evaluate({s[0], h, s[2]}).y;
    const double dy = (y_h - xy.y) / (h - g);
    if (std::fabs(dy) > derivative_floor) s[1] = clamp_share(g - (xy.y - ty) / dy);

    xy = evaluate(s);
    evals += 3;
    if (within(xy, target)) return OptimizeResult{"newton_polish", s, xy.x, xy.y, evals};
    if (evals >= evaluation_budget) {
      return std::unexpected(OptimizeError{"寻优在 " + std::to_string(evaluation_budget) +
                                           " 次评估内未命中目标区域（最后 xy = (" + fixed(xy.x, 4) +
                                           ", " + fixed(xy.y, 4) + ")）。"});
    }
  }
}

}  // namespace spectrum_lumora
