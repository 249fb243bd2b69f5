#include "spectrum_display/colour_volume.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <span>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace spectrum_display {
namespace {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

using Mat3 = std::array<std::array<double, 3>, 3>;

// Two doubles worked on side by side: one SSE2 register on x86-64, two doubles elsewhere. Each
// lane rounds exactly as the scalar operation does, so no number depends on which.
#if defined(__SSE2__) || defined(_M_X64)
struct Pair {
  __m128d lanes;
};
Pair pair_of(double low, double high) { return {_mm_set_pd(high, low)}; }
Pair pair_at(const double* p) { return {_mm_loadu_pd(p)}; }
Pair both(double x) { return {_mm_set1_pd(x)}; }
// Per lane std::min(a, b), that is b < a ? b : a (MINPD keeps its second operand unless the first
// is less).
Pair min_of(Pair a, Pair b) { return {_mm_min_pd(b.lanes, a.lanes)}; }
// Per lane b > a ? b : a, a where b is NaN (MAXPD keeps its second operand unless the first is
// greater).
Pair max_of(Pair a, Pair b) { return {_mm_max_pd(b.lanes, a.lanes)}; }
Pair operator+(Pair a, Pair b) { return {_mm_add_pd(a.lanes, b.lanes)}; }
Pair operator-(Pair a, Pair b) { return {_mm_sub_pd(a.lanes, b.lanes)}; }
Pair operator*(Pair a, Pair b) { return {_mm_mul_pd(a.lanes, b.lanes)}; }
Pair operator/(Pair a, Pair b) { return {_mm_div_pd(a.lanes, b.lanes)}; }
double low(Pair a) { return _mm_cvtsd_f64(a.lanes); }
double high(Pair a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.lanes, a.lanes)); }
// Both lanes of a positive and both of b zero.
bool both_positive_and_zero(Pair a, Pair b) {
  const __m128d zero = _mm_setzero_pd();
  return _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(a.lanes, zero), _mm_cmpeq_pd(b.lanes, zero))) == 3;
}
Pair abs_of(Pair a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.lanes)}; }
void store_at(double* p, Pair a) { _mm_storeu_pd(p, a.lanes); }
#else
struct Pair {
  double low, high;
};
Pair pair_of(double low, double high) { return {low, high}; }
Pair pair_at(const double* p) { return {p[0], p[1]}; }
Pair both(double x) { return {x, x}; }
Pair min_of(Pair a, Pair b) { return {std::min(a.low, b.low), std::min(a.high, b.high)}; }
Pair max_of(Pair a, Pair b) {
  return {b.low > a.low ? b.low : a.low, b.high > a.high ? b.high : a.high};
}
Pair operator+(Pair a, Pair b) { return {a.low + b.low, a.high + b.high}; }
Pair operator-(Pair a, Pair b) { return {a.low - b.low, a.high - b.high}; }
Pair operator*(Pair a, Pair b) { return {a.low * b.low, a.high * b.high}; }
Pair operator/(Pair a, Pair b) { return {a.low / b.low, a.high / b.high}; }
double low(Pair a) { return a.low; }
double high(Pair a) { return a.high; }
bool both_positive_and_zero(Pair a, Pair b) {
  return a.low > 0 && a.high > 0 && b.low == 0 && b.high == 0;
}
Pair abs_of(Pair a) { return {std::abs(a.low), std::abs(a.high)}; }
void store_at(double* p, Pair a) { p[0] = a.low, p[1] = a.high; }
#endif

Vec3 operator*(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
    }
  }
  return out;
}

double determinant(const Mat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 inverse(const Mat3& m) {
  const double det = determinant(m);
  Mat3 out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Cofactor of (j, i) over the determinant.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
    }
  }
  return out;
}

Vec3 vec(const Xyz& xyz) { return {xyz.X, xyz.Y, xyz.Z}; }

Vec3 xyz_of(const Xy& xy, double luminance) {
  return {xy.x / xy.y * luminance, luminance, (1 - xy.x - xy.y) / xy.y * luminance};
}

// The Bradford cone response matrix (K. M. Lam, 1985; as in CIE 159:2004 and ICC.1 Annex E).
constexpr Mat3 bradford = {
    {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

// CIE D50 (CIE 15:2004 Table T.3), the white of every solid, at Y = 100.
const Vec3 d50 = xyz_of({0.3457, 0.3585}, 100);

// Adapts XYZ seen under `white` to D50.
Mat3 bradford_to_d50(const Vec3& white) {
  const Vec3 from = bradford * white;
  const Vec3 to = bradford * d50;
  const Mat3 gain = {{{to.x / from.x, 0, 0}, {0, to.y / from.y, 0}, {0, 0, to.z / from.z}}};
  return inverse(bradford) * gain * bradford;
}

// Cube roots of t ≥ (6/29)³ within 3 units in the last place (1e7 samples against glibc's),
// two at a time: from a guess within 10 % that a third of the exponent gives, two of Halley's
// steps, y ← y (y³ + 2t) / (2y³ + t), each cubing the relative error, and Newton's to finish.
// Several times quicker than std::cbrt, which took a tenth of a design's time for its 602
// vertices.
double cube_root_guess(double t) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(t) / 3 + 0x2A9F7893782DA1CEull);
}

Pair cube_roots(Pair t) {
  Pair y = pair_of(cube_root_guess(low(t)), cube_root_guess(high(t)));
  for (int step = 0; step < 2; ++step) {
    const Pair cube = y * y * y;
    y = y * ((cube + both(2) * t) / (both(2) * cube + t));
  }
  return y - (y * y * y - t) / (both(3) * y * y);
}

constexpr double lab_delta = 6.0 / 29;
constexpr double lab_cube_from = lab_delta * lab_delta * lab_delta;

// Beyond 1e300 the steps' cubes would overflow; there, and for ∞ and NaN, the library's.
bool cube_roots_take(double t) { return t > lab_cube_from && t < 1e300; }

}  // namespace

double cielab_cube_root(double t) {
  return cube_roots_take(t) ? low(cube_roots(both(t))) : std::cbrt(t);
}

namespace {

// CIE 15:2004 section 8.2.1.
double lab_f(double t) {
  return t > lab_cube_from ? cielab_cube_root(t) : t / (3 * lab_delta * lab_delta) + 4.0 / 29;
}

// lab_f of two values.
Pair lab_fs(double a, double b) {
  if (cube_roots_take(a) && cube_roots_take(b)) [[likely]]
    return cube_roots(pair_of(a, b));
  return pair_of(lab_f(a), lab_f(b));
}

constexpr double l_step = 100.0 / gamut_l_bands;
constexpr double hue_step_rad = 2 * std::numbers::pi / gamut_hue_sectors;

// A monotonic stand-in for the angle of (x, y) in [0, 4), of two points at a time: cheaper than
// atan2 and exact in order, which is all that picking the hue sectors between two points needs.
// With p = y / (|x| + |y|): p where x ≥ 0 and y ≥ 0, 4 + p where x ≥ 0 and y < 0, 2 − p where
// x < 0 (as 2 + (−p), the same to the bit). Without branches: the quadrants of the slices' points
// come in no order a branch predictor could follow.
#if defined(__SSE2__) || defined(_M_X64)
Pair pseudo_angles(Pair x, Pair y) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d p = (y / (abs_of(x) + abs_of(y))).lanes;
  const __m128d left = _mm_cmplt_pd(x.lanes, zero);
  const __m128d below = _mm_andnot_pd(left, _mm_cmplt_pd(y.lanes, zero));
  const __m128d offset =
      _mm_or_pd(_mm_and_pd(left, _mm_set1_pd(2.0)), _mm_and_pd(below, _mm_set1_pd(4.0)));
  return {_mm_add_pd(offset, _mm_xor_pd(p, _mm_and_pd(left, _mm_set1_pd(-0.0))))};
}
#else
Pair pseudo_angles(Pair x, Pair y) {
  const auto one = [](double x, double y) {
    const double p = y / (std::abs(x) + std::abs(y));
    const bool left = x < 0, below = !left && y < 0;
    return (left ? 2.0 : below ? 4.0 : 0.0) + (left ? -p : p);
  };
  return {one(x.low, y.low), one(x.high, y.high)};
}
#endif

double pseudo_angle(double x, double y) { return low(pseudo_angles(both(x), both(y))); }

constexpr std::size_t cell_count = gamut_l_bands * gamut_hue_sectors;

// The hue sectors' middles, looked up for every point of every slice: built on first use, so
// that a run without a colour volume does not pay for it.
struct HueSectors {
  // Pseudo-angle bins over [0, 4), a power of two to the unit so that a bin's bounds and the
  // scaling are exact; 9 to 46 bins a sector (a sector spans 1/2 to 1 of its angle in
  // pseudo-angle), so that a bin holds at most one middle.
  static constexpr std::size_t bins = 4096;
  static constexpr double bins_per_unit = bins / 4.0;
  // Each middle's pseudo-angle, ascending, and +∞ after the last.
  std::array<double, gamut_hue_sectors + 1> pseudo{};
  // The middles' directions, and one more (sector 0's again) for reading them two at a time.
  std::array<double, gamut_hue_sectors + 1> cos{};
  std::array<double, gamut_hue_sectors + 1> sin{};
  // The first middle at or beyond each bin's start: the search starts there and ends within a
  // step or two, the bins being much finer than the sectors.
  std::array<std::uint16_t, bins + 1> first_in_bin{};

  HueSectors() {
    for (std::size_t j = 0; j < gamut_hue_sectors; ++j) {
      const double h = (static_cast<double>(j) + 0.5) * hue_step_rad;
      cos[j] = std::cos(h);
      sin[j] = std::sin(h);
      pseudo[j] = pseudo_angle(cos[j], sin[j]);
    }
    pseudo.back() = std::numeric_limits<double>::infinity();
    cos.back() = cos.front();
    sin.back() = sin.front();
    for (std::size_t k = 0; k <= bins; ++k) {
      const double from = static_cast<double>(k) / bins_per_unit;
      first_in_bin[k] = static_cast<std::uint16_t>(
          std::lower_bound(pseudo.begin(), pseudo.end() - 1, from) - pseudo.begin());
    }
  }

  // For each of two pseudo-angles, the first sector whose middle is at or beyond it
  // (gamut_hue_sectors: none; a point on the axis, whose pseudo-angle is NaN, gets sector 0).
  std::array<std::uint32_t, 2> first_from(Pair p) const {
    // max and min as MAXPD and MINPD take them: a NaN goes to 0.
    const Pair at = min_of(both(double(bins)), max_of(both(0), p * both(bins_per_unit)));
    const std::array<std::uint32_t, 2> sector = {
        first_in_bin[static_cast<unsigned>(static_cast<int>(low(at)))],
        first_in_bin[static_cast<unsigned>(static_cast<int>(high(at)))]};
    return {sector[0] + (pseudo[sector[0]] < low(p) ? 1u : 0u),
            sector[1] + (pseudo[sector[1]] < high(p) ? 1u : 0u)};
  }
};

const HueSectors& hue_sectors() {
  static const HueSectors sectors;
  return sectors;
}

// The first L* band whose middle lies above `l` (gamut_l_bands: none). A slice at the middle l of a
// band meets the surface where it spans lo.z < l ≤ hi.z: the bands [band_above(lo.z),
// band_above(hi.z)).
std::size_t band_above(double l) {
  const double guess = std::clamp(std::floor(l / l_step - 0.5) + 1, 0.0, double(gamut_l_bands));
  auto band = static_cast<std::size_t>(guess);
  const auto middle = [](std::size_t i) { return (static_cast<double>(i) + 0.5) * l_step; };
  // The guess can be one off where l / l_step rounds; the middles themselves decide.
  while (band > 0 && middle(band - 1) > l) --band;
  while (band < gamut_l_bands && !(middle(band) > l)) ++band;
  return band;
}

// The RGB cube's surface as the method tessellates it, the same for every display: the vertices
// on the grid of drive levels, the edges between them and the triangles, in the order they are
// sliced (that order decides which crossing of a ray comes first, and so every last digit).
struct CubeSurface {
  static constexpr std::size_t n = gamut_face_divisions;
  static constexpr std::size_t vertex_count = 6 * n * n + 2;
  static constexpr std::size_t triangle_count = 6 * n * n * 2;
  static constexpr std::size_t edge_count = triangle_count * 3 / 2;  // each shared by two

  struct Triangle {
    // Counter-clockwise seen from outside on a face at drive 1; the faces at drive 0 (`near`)
    // and every face of a mirrored display run the other way round, (0, 2, 1).
    std::array<std::uint16_t, 3> vertex{};
    // The edges of the vertex pairs (0, 1), (0, 2), (1, 2): the pair (i, j) at i + j − 1.
    std::array<std::uint16_t, 3> edge{};
    bool near = false;
  };

  // The signal levels 0, 10 %, …, 100 % decoded by the 2.2 power: the grid is finer near black,
  // where L* rises steepest.
  std::array<double, n + 1> level{};
  std::array<std::array<std::uint8_t, 3>, vertex_count> vertex_levels{};  // (R, G, B) indices
  std::array<std::array<std::uint16_t, 2>, edge_count> edge_vertices{};
  std::array<Triangle, triangle_count> triangles{};

  CubeSurface() {
    for (std::size_t i = 0; i <= n; ++i) level[i] = std::pow(double(i) / n, 2.2);
    constexpr std::size_t side = n + 1;
    constexpr std::uint16_t none = 0xffff;
    std::array<std::uint16_t, side * side * side> vertex_at;
    vertex_at.fill(none);
    std::size_t vertices = 0, edges = 0, triangle = 0;
    const auto vertex_of = [&](const std::array<std::size_t, 3>& c) {
      std::uint16_t& id = vertex_at[(c[0] * side + c[1]) * side + c[2]];
      if (id == none) {
        id = static_cast<std::uint16_t>(vertices);
        vertex_levels[vertices++] = {static_cast<std::uint8_t>(c[0]),
                                     static_cast<std::uint8_t>(c[1]),
                                     static_cast<std::uint8_t>(c[2])};
      }
      return id;
    };
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> edge_ids;
    const auto edge_of = [&](std::uint16_t a, std::uint16_t b) {
      const std::pair key{std::min(a, b), std::max(a, b)};
      const auto [found, added] = edge_ids.try_emplace(key, static_cast<std::uint16_t>(edges));
      if (added) edge_vertices[edges++] = {key.first, key.second};
      return found->second;
    };
    const auto add = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c, bool near) {
      triangles[triangle++] = {{a, b, c}, {edge_of(a, b), edge_of(a, c), edge_of(b, c)}, near};
    };
    // Each face: the axis it is normal to, and whether it is the far side (drive 1). With (u, v)
    // the next two axes in cyclic order, û × v̂ points along the axis, so the square
    // p00 → p10 → p11 → p01 runs counter-clockwise seen from outside the far face.
    for (std::size_t axis = 0; axis < 3; ++axis) {
      for (std::size_t far = 0; far < 2; ++far) {
        for (std::size_t s = 0; s < n; ++s) {
          for (std::size_t t = 0; t < n; ++t) {
            const auto at = [&](std::size_t du, std::size_t dv) {
              std::array<std::size_t, 3> c{};
              c[axis] = far * n;
              c[(axis + 1) % 3] = s + du;
              c[(axis + 2) % 3] = t + dv;
              return vertex_of(c);
            };
            const std::uint16_t p00 = at(0, 0), p10 = at(1, 0), p11 = at(1, 1), p01 = at(0, 1);
            add(p00, p10, p11, far == 0);
            add(p00, p11, p01, far == 0);
          }
        }
      }
    }
    assert(vertices == vertex_count && edges == edge_count && triangle == triangle_count);
  }
};

const CubeSurface& cube_surface() {
  static const CubeSurface surface;
  return surface;
}

// Where an edge of the surface crosses the middle of an L* band, with the first hue sector at or
// beyond its direction from the axis. Each edge is shared by two triangles, whose slices meet
// there: computed once, from the edge's lower end upwards, for both.
struct EdgePoint {
  double x = 0, y = 0;
  std::uint32_t sector = 0;
};

struct Crossing {
  std::uint32_t cell;
  double chroma;
  int leaving;  // +1 where the ray leaves the solid, −1 where it enters
};

// What slicing one design needs besides its result, kept per thread from one design to the next
// so that a design allocates only what it returns.
struct SliceScratch {
  std::array<Vec3, CubeSurface::vertex_count> lab{};
  std::array<std::size_t, CubeSurface::vertex_count> band_above_vertex{};  // band_above(L*)
  // Each edge's points, band by band: the point of band i at points[edge_start[e] + i].
  std::array<std::ptrdiff_t, CubeSurface::edge_count> edge_start{};
  std::vector<EdgePoint> points;
  std::array<Vec3, CubeSurface::vertex_count> ratio{};  // X/Xn, Y/Yn, Z/Zn, then their f
  std::vector<Crossing> more;           // every crossing of a cell crossed more than once
  std::vector<std::uint32_t> entering;  // cells whose first crossing enters the solid

  void next_design() {
    more.clear();
    entering.clear();
  }
};

// Notes the crossings of one design's slices as they come: the first of each cell in `outer`
// (its chroma negated where the ray enters), the cells crossed more than once on the side, marked
// by NaN in `outer`. A cell still 0 in `outer` is not crossed yet: a crossing's chroma is never 0
// (p × q ≠ 0 and the denominator is finite).
struct Slicer {
  const HueSectors& hue;
  double* outer;
  SliceScratch& scratch;

  // The crossings of the rays of L* band `band` with the segment p → q of the slice of the
  // surface there, p → q running with the solid on its left.
  void cross(std::size_t band, const EdgePoint& p, const EdgePoint& q) {
    const double turn = p.x * q.y - p.y * q.x;  // > 0: counter-clockwise about the axis, leaving
    // Most segments turn counter-clockwise short of hue 0: kept in line, the rest out of it.
    if (turn > 0 && p.sector <= q.sector) [[likely]] {
      rays<false>(band * gamut_hue_sectors, p.sector, q.sector, q.x - p.x, q.y - p.y, turn);
    } else {
      cross_otherwise(band, p, q, turn);
    }
  }

 private:
  [[gnu::noinline]] void cross_otherwise(std::size_t band, const EdgePoint& p, const EdgePoint& q,
                                         double turn) {
    const std::size_t row = band * gamut_hue_sectors;
    // The chroma comes out signed as p × q is: positive where the ray leaves. With the sign
    // taken into q − p, u × (q − p) comes out the same to the bit (p − q = −(q − p) exactly).
    if (turn > 0) {
      segment<false>(row, p.sector, q.sector, q.x - p.x, q.y - p.y, turn);
    } else if (turn < 0) {
      segment<true>(row, q.sector, p.sector, p.x - q.x, p.y - q.y, turn);
    }
  }

  // The rays of the sectors from `begin` to `end`, across hue 0 where `end` comes first.
  template <bool entering>
  void segment(std::size_t row, std::size_t begin, std::size_t end, double dx, double dy,
               double turn) {
    if (begin <= end) {
      rays<entering>(row, begin, end, dx, dy, turn);
    } else {
      rays<entering>(row, begin, gamut_hue_sectors, dx, dy, turn);
      rays<entering>(row, 0, end, dx, dy, turn);
    }
  }

  // Two rays at a time. The common case, both crossing cells not crossed before, takes one test
  // of each kind for the two; whether the rays enter is the segment's, decided outside the loop.
  // Anything else goes out of line with the rest of the segment's rays: no call in the loop, so
  // that its values stay in registers.
  template <bool entering>
  [[gnu::always_inline]] void rays(std::size_t row, std::size_t first, std::size_t last, double dx,
                                   double dy, double turn) {
    const double* const cos = hue.cos.data();
    const double* const sin = hue.sin.data();
    double* const cell_outer = outer + row;
    const Pair pair_dx = both(dx), pair_dy = both(dy), pair_turn = both(turn);
    std::size_t k = first;
    for (; k + 1 < last; k += 2) {
      // ρ·u = p + t (q − p)  ⇒  ρ (u × (q − p)) = p × q.
      const Pair denominator = pair_at(&cos[k]) * pair_dy - pair_at(&sin[k]) * pair_dx;
      const Pair signed_chroma = pair_turn / denominator;
      if (!both_positive_and_zero(denominator, pair_at(&cell_outer[k]))) break;
      store_at(&cell_outer[k], signed_chroma);
      if constexpr (entering) {
        scratch.entering.push_back(static_cast<std::uint32_t>(row + k));
        scratch.entering.push_back(static_cast<std::uint32_t>(row + k + 1));
      }
    }
    if (k + 1 == last) {
      const double denominator = cos[k] * dy - sin[k] * dx;
      if (denominator > 0 && cell_outer[k] == 0) {
        cell_outer[k] = turn / denominator;
        if constexpr (entering) scratch.entering.push_back(static_cast<std::uint32_t>(row + k));
        return;
      }
    }
    if (k < last) rays_one_by_one(entering, row, k, last, dx, dy, turn);
  }

  [[gnu::noinline]] void rays_one_by_one(bool entering, std::size_t row, std::size_t first,
                                         std::size_t last, double dx, double dy, double turn) {
    for (std::size_t k = first; k < last; ++k) {
      const double denominator = hue.cos[k] * dy - hue.sin[k] * dx;
      add(entering, row + k, denominator, turn / denominator);
    }
  }

  // One ray, in any case: a ray along the segment (denominator ≤ 0) does not cross it; a cell
  // crossed before goes on the side.
  void add(bool entering, std::size_t cell, double denominator, double signed_chroma) {
    if (!(denominator > 0)) return;
    if (outer[cell] == 0) {
      outer[cell] = signed_chroma;
      if (entering) scratch.entering.push_back(static_cast<std::uint32_t>(cell));
      return;
    }
    // A crossing's chroma is never NaN: the surface's CIELAB is finite and p × q ≠ 0.
    double& first = outer[cell];
    if (!std::isnan(first)) {
      scratch.more.push_back(
          {static_cast<std::uint32_t>(cell), std::abs(first), first > 0 ? 1 : -1});
      first = std::numeric_limits<double>::quiet_NaN();
    }
    scratch.more.push_back(
        {static_cast<std::uint32_t>(cell), std::abs(signed_chroma), signed_chroma > 0 ? 1 : -1});
  }
};

// Where the edge from `below` to `above` crosses L* = l.
// Every edge's points at the middles of the bands it spans. The hue sectors are worked out in a
// loop of their own, two points at a time: each point's chain of divisions and look-ups is long,
// and the points of such a short loop overlap in the processor where a longer one would wait on
// each.
void slice_edges(const CubeSurface& surface, const HueSectors& hue, SliceScratch& scratch) {
  std::size_t count = 0;
  for (std::size_t e = 0; e < CubeSurface::edge_count; ++e) {
    const auto [a, b] = surface.edge_vertices[e];
    const auto [first, end] =
        std::minmax(scratch.band_above_vertex[a], scratch.band_above_vertex[b]);
    count += end - first;
  }
  // One more, for reading the sectors' points two at a time.
  scratch.points.resize(count + 1);
  EdgePoint* point = scratch.points.data();
  for (std::size_t e = 0; e < CubeSurface::edge_count; ++e) {
    std::uint16_t lower = surface.edge_vertices[e][0], upper = surface.edge_vertices[e][1];
    if (scratch.lab[upper].z < scratch.lab[lower].z) std::swap(lower, upper);
    const Vec3& below = scratch.lab[lower];
    const Vec3& above = scratch.lab[upper];
    const std::size_t first = scratch.band_above_vertex[lower];
    const std::size_t end = scratch.band_above_vertex[upper];
    scratch.edge_start[e] = (point - scratch.points.data()) - static_cast<std::ptrdiff_t>(first);
    if (first == end) continue;
    // Where the edge crosses L* = l, at t = (l − below's L*) / (above's − below's).
    const double per_l = 1 / (above.z - below.z);
    const double dx = above.x - below.x, dy = above.y - below.y;
    for (std::size_t i = first; i < end; ++i, ++point) {
      const double t = ((double(i) + 0.5) * l_step - below.z) * per_l;
      *point = {below.x + t * dx, below.y + t * dy, 0};
    }
  }
  for (std::size_t i = 0; i < count; i += 2) {
    EdgePoint& p = scratch.points[i];
    EdgePoint& q = scratch.points[i + 1];
    const auto sector = hue.first_from(pseudo_angles(pair_of(p.x, q.x), pair_of(p.y, q.y)));
    p.sector = sector[0];
    q.sector = sector[1];
  }
}

// Slices one surface triangle (vertices (a*, b*, L*) wound counter-clockwise seen from outside,
// with the edges of the pairs (0, 1), (0, 2), (1, 2)) at the middle of every L* band it spans.
// Kept out of line: its loops keep their values in registers.
[[gnu::noinline]] void slice_triangle(const std::array<std::uint16_t, 3>& vertex,
                                      const std::array<std::uint16_t, 3>& edge,
                                      const SliceScratch& scratch, Slicer& slicer) {
  const std::array<const Vec3*, 3> v = {&scratch.lab[vertex[0]], &scratch.lab[vertex[1]],
                                        &scratch.lab[vertex[2]]};
  // Sorted by L* as an insertion sort does it (equal ones keep their order), which decides
  // which two edges a slice joins where a vertex lies at a band's middle.
  std::array<std::size_t, 3> at = {0, 1, 2};
  if (v[1]->z < v[0]->z) std::swap(at[0], at[1]);
  if (v[2]->z < v[at[0]]->z) {
    at = {2, at[0], at[1]};
  } else if (v[2]->z < v[at[1]]->z) {
    std::swap(at[1], at[2]);
  }
  const std::size_t first = scratch.band_above_vertex[vertex[at[0]]];
  const std::size_t middle = scratch.band_above_vertex[vertex[at[1]]];
  const std::size_t end = scratch.band_above_vertex[vertex[at[2]]];
  if (first >= end) return;
  const Vec3 e1{v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z};
  const Vec3 e2{v[2]->x - v[0]->x, v[2]->y - v[0]->y, v[2]->z - v[0]->z};
  // The outward normal's a*b* part; the slice runs along L̂ × n, the solid on its left.
  const double nx = e1.y * e2.z - e1.z * e2.y;
  const double ny = e1.z * e2.x - e1.x * e2.z;
  // The edges' points at band 0 (where they would be): each edge holds those of its own bands.
  const auto start_of = [&](std::size_t i, std::size_t j) {
    return scratch.edge_start[edge[i + j - 1]];
  };
  const std::ptrdiff_t long_side = start_of(at[0], at[2]);
  const std::ptrdiff_t lower_side = start_of(at[0], at[1]);
  const std::ptrdiff_t upper_side = start_of(at[1], at[2]);
  // Each slice runs from the long side to the other where that way is L̂ × n, and back where
  // not: the same for every band, as the middle vertex lies on one side of the long edge. It is
  // decided where the slice is longest, at the middle vertex.
  const Vec3& low = *v[at[0]];
  const Vec3& mid = *v[at[1]];
  const Vec3& high = *v[at[2]];
  const double t = (mid.z - low.z) / (high.z - low.z);
  const double across_x = mid.x - (low.x + t * (high.x - low.x));
  const double across_y = mid.y - (low.y + t * (high.y - low.y));
  const bool forward = across_x * -ny + across_y * nx >= 0;
  const EdgePoint* const points = scratch.points.data();
  const auto slice = [&](std::ptrdiff_t other_side, std::size_t from, std::size_t to) {
    const EdgePoint* p = points + long_side + static_cast<std::ptrdiff_t>(from);
    const EdgePoint* q = points + other_side + static_cast<std::ptrdiff_t>(from);
    if (!forward) std::swap(p, q);
    for (std::size_t band = from; band < to; ++band, ++p, ++q) slicer.cross(band, *p, *q);
  };
  // Below the middle vertex's L* the slice ends on the edge lo–mid, above it on mid–hi.
  slice(lower_side, first, middle);
  slice(upper_side, middle, end);
}

// The irregular cells' inside intervals from their crossings; they and the cells whose only
// crossing enters keep 0 in `outer`.
void add_irregular(SliceScratch& scratch, CielabGamut& gamut) {
  // A single crossing leaves the solid the ray starts in; a single entering one would leave the
  // ray inside to infinity, which a closed surface cannot: left empty, as are the cells crossed
  // more than once (kept apart below).
  for (const std::uint32_t cell : scratch.entering) gamut.outer[cell] = 0;
  auto& more = scratch.more;
  for (const Crossing& c : more) gamut.outer[c.cell] = 0;
  std::sort(more.begin(), more.end(), [](const Crossing& a, const Crossing& b) {
    return a.cell != b.cell ? a.cell < b.cell : a.chroma < b.chroma;
  });
  for (auto first = more.begin(); first != more.end();) {
    const auto last =
        std::find_if(first, more.end(), [&](const Crossing& c) { return c.cell != first->cell; });
    gamut.irregular.push_back(first->cell);
    gamut.start.push_back(static_cast<std::uint32_t>(gamut.chroma.size()));
    // Leavings minus enterings along the whole ray: 1 when the axis point is inside.
    int inside = 0;
    for (auto c = first; c != last; ++c) inside += c->leaving;
    double from = 0;
    for (auto c = first; c != last; ++c) {
      const int before = inside;
      inside -= c->leaving;
      if (before <= 0 && inside > 0) from = c->chroma;
      if (before > 0 && inside <= 0 && c->chroma > from) {
        gamut.chroma.push_back(from);
        gamut.chroma.push_back(c->chroma);
      }
    }
    first = last;
  }
  gamut.start.push_back(static_cast<std::uint32_t>(gamut.chroma.size()));
}

// A cell's inside intervals, as pairs (from, to).
std::span<const double> intervals(const CielabGamut& gamut, std::uint32_t cell,
                                  std::array<double, 2>& regular) {
  const auto found = std::lower_bound(gamut.irregular.begin(), gamut.irregular.end(), cell);
  if (found != gamut.irregular.end() && *found == cell) {
    const auto k = static_cast<std::size_t>(found - gamut.irregular.begin());
    return std::span<const double>(gamut.chroma)
        .subspan(gamut.start[k], gamut.start[k + 1] - gamut.start[k]);
  }
  regular = {0, gamut.outer[cell]};
  return gamut.outer[cell] > 0 ? std::span<const double>(regular) : std::span<const double>();
}

// Σ (to² − from²) / 2 over two interval lists' common part.
double shared_area(std::span<const double> a, std::span<const double> b) {
  double sum = 0;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const double from = std::max(a[i], b[j]);
    const double to = std::min(a[i + 1], b[j + 1]);
    if (to > from) sum += (to * to - from * from) / 2;
    if (a[i + 1] < b[j + 1]) {
      i += 2;
    } else {
      j += 2;
    }
  }
  return sum;
}

// Σ (to² − from²) / 2 of the irregular cells' intervals.
double irregular_area(const CielabGamut& gamut) {
  double sum = 0;
  for (std::size_t k = 0; k < gamut.chroma.size(); k += 2) {
    sum += gamut.chroma[k + 1] * gamut.chroma[k + 1] - gamut.chroma[k] * gamut.chroma[k];
  }
  return sum / 2;
}

constexpr std::size_t bands_per_ring = gamut_l_bands / ring_count;
constexpr std::size_t sectors_per_ring_sector = gamut_hue_sectors / ring_sectors;

// The sums over the regular cells (each its outer chroma r; 0 for an irregular one) that the
// volume, its rings and its shares with up to three other solids are made of, in one pass over
// the cells.
struct RegularSums {
  double squares = 0;              // Σ r²
  std::array<double, 3> shared{};  // Σ min(r, other's r)², for each of the others given
  // Σ r² / 2 per ring's slab of bands and ring sector.
  std::array<std::array<double, ring_sectors>, ring_count> slab{};
};

static_assert(sectors_per_ring_sector % 2 == 0);

// `others` holds the others' outer chroma by cell. Two cells at a time, each lane a cell: every
// sum is taken per ring sector first, so that its additions overlap in the processor where one
// chain through all cells would wait on each.
template <std::size_t count>
RegularSums regular_sums(const CielabGamut& gamut, const std::array<const double*, count>& others) {
  const double* const outer = gamut.outer.data();
  Pair total = both(0);
  std::array<Pair, count> total_shared;
  total_shared.fill(both(0));
  RegularSums sums;
  for (std::size_t band = 0, cell = 0; band < gamut_l_bands; ++band) {
    auto& ring_slab = sums.slab[band / bands_per_ring];
    for (std::size_t k = 0; k < ring_sectors; ++k) {
      Pair squares = both(0);
      std::array<Pair, count> shared;
      shared.fill(both(0));
      for (std::size_t j = 0; j < sectors_per_ring_sector; j += 2, cell += 2) {
        const Pair r = pair_at(outer + cell);
        squares = squares + r * r;
        for (std::size_t o = 0; o < count; ++o) {
          const Pair s = min_of(r, pair_at(others[o] + cell));
          shared[o] = shared[o] + s * s;
        }
      }
      ring_slab[k] += (low(squares) + high(squares)) / 2;
      total = total + squares;
      for (std::size_t o = 0; o < count; ++o) total_shared[o] = total_shared[o] + shared[o];
    }
  }
  sums.squares = low(total) + high(total);
  for (std::size_t o = 0; o < count; ++o) {
    sums.shared[o] = low(total_shared[o]) + high(total_shared[o]);
  }
  return sums;
}

double volume_of(double regular_squares, const CielabGamut& gamut) {
  return (regular_squares / 2 + irregular_area(gamut)) * hue_step_rad * l_step;
}

double shared_volume_of(double regular_shared_squares, const CielabGamut& a, const CielabGamut& b) {
  // Irregular cells keep 0 in `outer`, so the regular sum left them out: added apart.
  double sum = regular_shared_squares / 2;
  std::vector<std::uint32_t> cells;
  std::set_union(a.irregular.begin(), a.irregular.end(), b.irregular.begin(), b.irregular.end(),
                 std::back_inserter(cells));
  for (const std::uint32_t cell : cells) {
    std::array<double, 2> regular_a{}, regular_b{};
    sum += shared_area(intervals(a, cell, regular_a), intervals(b, cell, regular_b));
  }
  return sum * hue_step_rad * l_step;
}

std::array<GamutRing, ring_count> rings_of(
    std::array<std::array<double, ring_sectors>, ring_count> slab, const CielabGamut& gamut) {
  constexpr double ring_sector_rad = ring_sector_deg * std::numbers::pi / 180;
  for (std::size_t k = 0; k < gamut.irregular.size(); ++k) {
    double area = 0;
    for (std::uint32_t i = gamut.start[k]; i < gamut.start[k + 1]; i += 2) {
      area += (gamut.chroma[i + 1] * gamut.chroma[i + 1] - gamut.chroma[i] * gamut.chroma[i]) / 2;
    }
    const std::size_t band = gamut.irregular[k] / gamut_hue_sectors;
    const std::size_t sector = gamut.irregular[k] % gamut_hue_sectors;
    slab[band / bands_per_ring][sector / sectors_per_ring_sector] += area;
  }
  std::array<GamutRing, ring_count> rings{};
  std::array<double, ring_sectors> volume{};  // from L* = 0 up to the current ring
  for (std::size_t r = 0; r < ring_count; ++r) {
    GamutRing& ring = rings[r];
    ring.l_star = static_cast<double>((r + 1) * bands_per_ring) * l_step;
    for (std::size_t k = 0; k < ring_sectors; ++k) {
      volume[k] += slab[r][k] * hue_step_rad * l_step;
      ring.volume += volume[k];
      ring.radius[k] = std::sqrt(2 * volume[k] / ring_sector_rad);
    }
  }
  return rings;
}

}  // namespace

std::optional<AdditiveDisplay> display_from_chromaticities(const std::array<Xy, 3>& primaries,
                                                           const Xy& white) {
  for (const Xy& p : primaries) {
    if (!(p.y > 0)) return std::nullopt;
  }
  if (!(white.y > 0)) return std::nullopt;
  Mat3 m{};
  for (int c = 0; c < 3; ++c) {
    const Vec3 p = xyz_of(primaries[c], 1);
    m[0][c] = p.x;
    m[1][c] = p.y;
    m[2][c] = p.z;
  }
  if (!(std::abs(determinant(m)) > 1e-12)) return std::nullopt;
  const Vec3 scale = inverse(m) * xyz_of(white, 1);
  if (!(scale.x > 0 && scale.y > 0 && scale.z > 0)) return std::nullopt;
  const std::array<double, 3> s = {scale.x, scale.y, scale.z};
  std::array<Xyz, 3> full{};
  for (int c = 0; c < 3; ++c) full[c] = {m[0][c] * s[c], m[1][c] * s[c], m[2][c] * s[c]};
  return AdditiveDisplay{full[0], full[1], full[2], {}};
}

std::optional<CielabGamut> cielab_gamut(const AdditiveDisplay& display) {
  const Vec3 k = vec(display.black);
  const Vec3 r = vec(display.r), g = vec(display.g), b = vec(display.b);
  const Vec3 white{r.x + g.x + b.x - 2 * k.x, r.y + g.y + b.y - 2 * k.y, r.z + g.z + b.z - 2 * k.z};
  for (const Vec3& v : {k, r, g, b, white}) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
  }
  if (!(white.y > 0) || !(white.x > 0) || !(white.z > 0)) return std::nullopt;

  // drive (R, G, B) → XYZ adapted to D50, the white at Y = 100.
  const double norm = 100 / white.y;
  const Mat3 adapt = bradford_to_d50({white.x * norm, white.y * norm, white.z * norm});
  const Mat3 drive_to_xyz = {{{(r.x - k.x) * norm, (g.x - k.x) * norm, (b.x - k.x) * norm},
                              {(r.y - k.y) * norm, (g.y - k.y) * norm, (b.y - k.y) * norm},
                              {(r.z - k.z) * norm, (g.z - k.z) * norm, (b.z - k.z) * norm}}};
  const Mat3 to_d50 = adapt * drive_to_xyz;
  const Vec3 black_d50 = adapt * Vec3{k.x * norm, k.y * norm, k.z * norm};
  // Where primaries are wound the other way round, the cube's outward faces turn inward.
  const bool mirrored = determinant(drive_to_xyz) < 0;

  const CubeSurface& surface = cube_surface();
  const HueSectors& hue = hue_sectors();
  thread_local SliceScratch scratch;
  scratch.next_design();
  // CIELAB of every vertex of the surface: X/Xn, Y/Yn, Z/Zn of all first, then their f, two at
  // a time (each a chain of divisions the processor overlaps with the next), then L*, a*, b*.
  static_assert(CubeSurface::vertex_count % 2 == 0);
  auto& ratio = scratch.ratio;
  for (std::size_t v = 0; v < CubeSurface::vertex_count; ++v) {
    const auto& at = surface.vertex_levels[v];
    const Vec3 drive{surface.level[at[0]], surface.level[at[1]], surface.level[at[2]]};
    const Vec3 xyz = to_d50 * drive;
    ratio[v] = {(xyz.x + black_d50.x) / d50.x, (xyz.y + black_d50.y) / d50.y,
                (xyz.z + black_d50.z) / d50.z};
  }
  for (std::size_t v = 0; v < CubeSurface::vertex_count; v += 2) {
    Vec3& a = ratio[v];
    Vec3& b = ratio[v + 1];
    const Pair fx = lab_fs(a.x, b.x), fy = lab_fs(a.y, b.y), fz = lab_fs(a.z, b.z);
    a = {low(fx), low(fy), low(fz)};
    b = {high(fx), high(fy), high(fz)};
  }
  for (std::size_t v = 0; v < CubeSurface::vertex_count; ++v) {
    const Vec3& f = ratio[v];
    const Vec3 lab{500 * (f.x - f.y), 200 * (f.y - f.z), 116 * f.y - 16};
    // A white so faint that scaling it to L* = 100 overflows leaves no solid to measure.
    if (!std::isfinite(lab.x) || !std::isfinite(lab.y) || !std::isfinite(lab.z)) {
      return std::nullopt;
    }
    scratch.lab[v] = lab;
    scratch.band_above_vertex[v] = band_above(lab.z);
  }
  slice_edges(surface, hue, scratch);

  CielabGamut gamut;
  gamut.outer.assign(cell_count, 0.0);
  Slicer slicer{hue, gamut.outer.data(), scratch};
  for (const CubeSurface::Triangle& t : surface.triangles) {
    // A face at drive 0 is seen from outside from the other side of the cube.
    const bool reverse = t.near != mirrored;
    const std::size_t second = reverse ? 2 : 1, third = reverse ? 1 : 2;
    slice_triangle({t.vertex[0], t.vertex[second], t.vertex[third]},
                   {t.edge[second - 1], t.edge[third - 1], t.edge[2]}, scratch, slicer);
  }
  add_irregular(scratch, gamut);
  return gamut;
}

double gamut_volume(const CielabGamut& gamut) {
  return volume_of(regular_sums<0>(gamut, {}).squares, gamut);
}

double gamut_intersection_volume(const CielabGamut& a, const CielabGamut& b) {
  return shared_volume_of(regular_sums<1>(a, {b.outer.data()}).shared[0], a, b);
}

const CielabGamut& reference_cielab_gamut(ReferenceId id) {
  static const std::array<CielabGamut, volume_references.size()> solids = [] {
    std::array<CielabGamut, volume_references.size()> out;
    for (std::size_t k = 0; k < volume_references.size(); ++k) {
      // The primaries of reference_gamuts and D65 always make a display.
      const auto display = display_from_chromaticities(
          reference_gamut(volume_references[k]).primaries_xy, {0.3127, 0.3290});
      out[k] = *cielab_gamut(*display);
    }
    return out;
  }();
  const auto found = std::find(volume_references.begin(), volume_references.end(), id);
  return solids[static_cast<std::size_t>(found - volume_references.begin())];
}

namespace {

// The references' volumes, in the order of volume_references.
const std::array<double, volume_references.size()>& reference_volumes() {
  static const auto volumes = [] {
    std::array<double, volume_references.size()> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
      out[k] = gamut_volume(reference_cielab_gamut(volume_references[k]));
    }
    return out;
  }();
  return volumes;
}

}  // namespace

std::array<GamutRing, ring_count> gamut_rings(const CielabGamut& gamut) {
  return rings_of(regular_sums<0>(gamut, {}).slab, gamut);
}

ColourVolume colour_volume(const CielabGamut& gamut) {
  std::array<const CielabGamut*, volume_references.size()> references{};
  for (std::size_t k = 0; k < volume_references.size(); ++k) {
    references[k] = &reference_cielab_gamut(volume_references[k]);
  }
  // The volume, its shares with the references and its rings from one pass over the cells.
  const RegularSums sums = regular_sums<volume_references.size()>(
      gamut,
      {references[0]->outer.data(), references[1]->outer.data(), references[2]->outer.data()});
  ColourVolume out;
  out.volume = volume_of(sums.squares, gamut);
  for (std::size_t k = 0; k < volume_references.size(); ++k) {
    const double reference_volume = reference_volumes()[k];
    out.coverage[k] = {
        volume_references[k], reference_volume,
        100 * shared_volume_of(sums.shared[k], gamut, *references[k]) / reference_volume};
  }
  out.rings = rings_of(sums.slab, gamut);
  return out;
}

}  // namespace spectrum_display
