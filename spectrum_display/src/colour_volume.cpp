#include "spectrum_display/colour_volume.hpp"

#include <algorithm>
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
Pair operator+(Pair a, Pair b) { return {_mm_add_pd(a.lanes, b.lanes)}; }
Pair operator-(Pair a, Pair b) { return {_mm_sub_pd(a.lanes, b.lanes)}; }
Pair operator*(Pair a, Pair b) { return {_mm_mul_pd(a.lanes, b.lanes)}; }
Pair operator/(Pair a, Pair b) { return {_mm_div_pd(a.lanes, b.lanes)}; }
double low(Pair a) { return _mm_cvtsd_f64(a.lanes); }
double high(Pair a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.lanes, a.lanes)); }
#else
struct Pair {
  double low, high;
};
Pair pair_of(double low, double high) { return {low, high}; }
Pair pair_at(const double* p) { return {p[0], p[1]}; }
Pair both(double x) { return {x, x}; }
Pair min_of(Pair a, Pair b) { return {std::min(a.low, b.low), std::min(a.high, b.high)}; }
Pair operator+(Pair a, Pair b) { return {a.low + b.low, a.high + b.high}; }
Pair operator-(Pair a, Pair b) { return {a.low - b.low, a.high - b.high}; }
Pair operator*(Pair a, Pair b) { return {a.low * b.low, a.high * b.high}; }
Pair operator/(Pair a, Pair b) { return {a.low / b.low, a.high / b.high}; }
double low(Pair a) { return a.low; }
double high(Pair a) { return a.high; }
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

// CIE 15:2004 section 8.2.1.
double lab_f(double t) {
  constexpr double delta = 6.0 / 29;
  return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29;
}

// (a*, b*, L*) of an XYZ already adapted to D50.
Vec3 lab_of(const Vec3& xyz) {
  const double fx = lab_f(xyz.x / d50.x);
  const double fy = lab_f(xyz.y / d50.y);
  const double fz = lab_f(xyz.z / d50.z);
  return {500 * (fx - fy), 200 * (fy - fz), 116 * fy - 16};
}

constexpr double l_step = 100.0 / gamut_l_bands;
constexpr double hue_step_rad = 2 * std::numbers::pi / gamut_hue_sectors;

// A monotonic stand-in for the angle of (x, y) in [0, 4): cheaper than atan2 and exact in order,
// which is all that picking the hue sectors between two points needs.
double pseudo_angle(double x, double y) {
  const double p = y / (std::abs(x) + std::abs(y));
  return x >= 0 ? (y >= 0 ? p : 4 + p) : 2 - p;
}

constexpr std::size_t cell_count = gamut_l_bands * gamut_hue_sectors;

// The hue sectors' middles, looked up for every point of every slice: built on first use, so
// that a run without a colour volume does not pay for it.
struct HueSectors {
  static constexpr std::size_t bins = 16 * gamut_hue_sectors;  // pseudo-angle bins over [0, 4)
  static constexpr double bins_per_unit = bins / 4.0;
  std::array<double, gamut_hue_sectors> pseudo{};  // each middle's pseudo-angle, ascending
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
    cos.back() = cos.front();
    sin.back() = sin.front();
    for (std::size_t k = 0; k <= bins; ++k) {
      const double from = static_cast<double>(k) / bins_per_unit;
      first_in_bin[k] = static_cast<std::uint16_t>(
          std::lower_bound(pseudo.begin(), pseudo.end(), from) - pseudo.begin());
    }
  }

  // The first sector whose middle is at or beyond pseudo-angle p (gamut_hue_sectors: none).
  std::size_t first_from(double p) const {
    const auto bin = static_cast<std::size_t>(std::clamp(p * bins_per_unit, 0.0, double(bins)));
    std::size_t sector = first_in_bin[bin];
    while (sector < gamut_hue_sectors && pseudo[sector] < p) ++sector;
    return sector;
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
  // The cells crossed in this design are those whose mark is `design`; a new design takes the
  // next mark instead of clearing them (every 255 designs they are cleared).
  std::vector<std::uint8_t> mark = std::vector<std::uint8_t>(cell_count, 0);
  std::uint8_t design = 0;
  std::vector<Crossing> more;           // every crossing of a cell crossed more than once
  std::vector<std::uint32_t> entering;  // cells whose first crossing enters the solid

  void next_design() {
    if (++design == 0) {
      std::fill(mark.begin(), mark.end(), std::uint8_t{0});
      design = 1;
    }
    more.clear();
    entering.clear();
  }
};

// The crossings as they come: the first of each cell in `outer` (its chroma negated where the ray
// enters), the cells crossed more than once on the side, marked by NaN in `outer`.
struct Crossings {
  double* outer;
  SliceScratch& scratch;

  [[gnu::noinline]] void add_more(std::uint32_t cell, double signed_chroma) {
    // A crossing's chroma is never NaN: the surface's CIELAB is finite and p × q ≠ 0.
    double& first = outer[cell];
    if (!std::isnan(first)) {
      scratch.more.push_back({cell, std::abs(first), first > 0 ? 1 : -1});
      first = std::numeric_limits<double>::quiet_NaN();
    }
    scratch.more.push_back({cell, std::abs(signed_chroma), signed_chroma > 0 ? 1 : -1});
  }
};

// Every crossing of the rays of L* band `band` with the segment p → q of the slice of the surface
// there, p → q running with the solid on its left.
void add_crossings(const HueSectors& hue, std::size_t band, const EdgePoint& p, const EdgePoint& q,
                   Crossings& out) {
  const double turn = p.x * q.y - p.y * q.x;  // > 0: counter-clockwise about the axis, leaving
  if (turn == 0) return;
  const std::size_t begin = turn > 0 ? p.sector : q.sector;
  const std::size_t end = turn > 0 ? q.sector : p.sector;
  // The chroma comes out signed as p × q is: positive where the ray leaves. With the sign taken
  // into q − p, u × (q − p) comes out the same to the bit (negation rounds symmetrically).
  const double sign = turn > 0 ? 1 : -1;
  const double dx = sign * (q.x - p.x), dy = sign * (q.y - p.y);
  const std::size_t row = band * gamut_hue_sectors;
  // Held apart from `out`: a store through the byte-sized marks could otherwise change them.
  double* const outer = out.outer + row;
  std::uint8_t* const mark = out.scratch.mark.data() + row;
  const std::uint8_t design = out.scratch.design;
  const double* const cos = hue.cos.data();
  const double* const sin = hue.sin.data();
  const auto add = [&](std::size_t k, double denominator, double signed_chroma) {
    if (!(denominator > 0)) return;
    const auto cell = static_cast<std::uint32_t>(row + k);
    if (mark[k] != design) {
      mark[k] = design;
      outer[k] = signed_chroma;
      if (turn < 0) out.scratch.entering.push_back(cell);
    } else {
      out.add_more(cell, signed_chroma);
    }
  };
  const Pair pair_dx = both(dx), pair_dy = both(dy), pair_turn = both(turn);
  const auto cross = [&](std::size_t first, std::size_t last) {
    // Two sectors at a time; past `last` the second is worked out but not kept.
    for (std::size_t k = first; k < last; k += 2) {
      // ρ·u = p + t (q − p)  ⇒  ρ (u × (q − p)) = p × q.
      const Pair denominator = pair_at(&cos[k]) * pair_dy - pair_at(&sin[k]) * pair_dx;
      const Pair signed_chroma = pair_turn / denominator;
      add(k, low(denominator), low(signed_chroma));
      if (k + 1 < last) add(k + 1, high(denominator), high(signed_chroma));
    }
  };
  if (begin <= end) {
    cross(begin, end);
  } else {  // across hue 0
    cross(begin, gamut_hue_sectors);
    cross(0, end);
  }
}

// Where the edge from `below` to `above` crosses L* = l.
EdgePoint edge_at(const HueSectors& hue, const Vec3& below, const Vec3& above, double l) {
  const double t = (l - below.z) / (above.z - below.z);
  const double x = below.x + t * (above.x - below.x), y = below.y + t * (above.y - below.y);
  return {x, y, static_cast<std::uint32_t>(hue.first_from(pseudo_angle(x, y)))};
}

// Every edge's points at the middles of the bands it spans.
void slice_edges(const CubeSurface& surface, const HueSectors& hue, SliceScratch& scratch) {
  scratch.points.clear();
  for (std::size_t e = 0; e < CubeSurface::edge_count; ++e) {
    std::uint16_t lower = surface.edge_vertices[e][0], upper = surface.edge_vertices[e][1];
    if (scratch.lab[upper].z < scratch.lab[lower].z) std::swap(lower, upper);
    const Vec3& below = scratch.lab[lower];
    const Vec3& above = scratch.lab[upper];
    const std::size_t first = scratch.band_above_vertex[lower];
    const std::size_t end = scratch.band_above_vertex[upper];
    scratch.edge_start[e] =
        static_cast<std::ptrdiff_t>(scratch.points.size()) - static_cast<std::ptrdiff_t>(first);
    for (std::size_t i = first; i < end; ++i) {
      scratch.points.push_back(edge_at(hue, below, above, (double(i) + 0.5) * l_step));
    }
  }
}

// Slices one surface triangle (vertices (a*, b*, L*) wound counter-clockwise seen from outside,
// with the edges of the pairs (0, 1), (0, 2), (1, 2)) at the middle of every L* band it spans.
// Kept out of line: its loops keep their values in registers.
[[gnu::noinline]] void slice_triangle(const std::array<std::uint16_t, 3>& vertex,
                                      const std::array<std::uint16_t, 3>& edge,
                                      const HueSectors& hue, const SliceScratch& scratch,
                                      Crossings& out) {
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
  // Below mid's L* the slice ends on the edge lo–mid, above it on mid–hi.
  const std::ptrdiff_t lower_side = start_of(at[0], at[1]);
  const std::ptrdiff_t upper_side = start_of(at[1], at[2]);
  const auto point = [&](std::ptrdiff_t start, std::size_t band) -> const EdgePoint& {
    return scratch.points[static_cast<std::size_t>(start + static_cast<std::ptrdiff_t>(band))];
  };
  for (std::size_t band = first; band < end; ++band) {
    const EdgePoint& p = point(long_side, band);
    const EdgePoint& q = point(band < middle ? lower_side : upper_side, band);
    const bool forward = (q.x - p.x) * -ny + (q.y - p.y) * nx >= 0;
    // Picked by index rather than by a branch, which the data would make unforeseeable.
    const std::array<const EdgePoint*, 2> ends = {&q, &p};
    add_crossings(hue, band, *ends[forward], *ends[!forward], out);
  }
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
// the cells, each sum taken in cell order.
struct RegularSums {
  double squares = 0;              // Σ r²
  std::array<double, 3> shared{};  // Σ min(r, other's r)²
  // Σ r² / 2 per ring's slab of bands and ring sector, summed per ring sector first.
  std::array<std::array<double, ring_sectors>, ring_count> slab{};
};

constexpr double unbounded = std::numeric_limits<double>::infinity();

// `others(cell)` gives the three others' outer chroma in the cell as two pairs, (first, second)
// and (third, +∞): against +∞ the last lane sums the cell's own r².
template <class Others>
RegularSums regular_sums(const CielabGamut& gamut, const Others& others) {
  const double* outer = gamut.outer.data();
  // The four sums in two pairs, each lane waiting only on itself.
  Pair shared_01 = both(0), shared_2_own = both(0);
  RegularSums sums;
  for (std::size_t band = 0, cell = 0; band < gamut_l_bands; ++band) {
    auto& ring_slab = sums.slab[band / bands_per_ring];
    for (std::size_t k = 0; k < ring_sectors; ++k) {
      double area = 0;
      for (std::size_t j = 0; j < sectors_per_ring_sector; ++j, ++cell) {
        const double r = outer[cell];
        const auto [other_01, other_2_none] = others(cell);
        const Pair s_01 = min_of(both(r), other_01);
        const Pair s_2_own = min_of(both(r), other_2_none);
        shared_01 = shared_01 + s_01 * s_01;
        shared_2_own = shared_2_own + s_2_own * s_2_own;
        area += r * r;
      }
      ring_slab[k] += area / 2;
    }
  }
  sums.squares = high(shared_2_own);
  sums.shared = {low(shared_01), high(shared_01), low(shared_2_own)};
  return sums;
}

// For a gamut alone: no others.
std::pair<Pair, Pair> no_others(std::size_t) { return {both(unbounded), both(unbounded)}; }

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
  // CIELAB of every vertex of the surface.
  for (std::size_t v = 0; v < CubeSurface::vertex_count; ++v) {
    const auto& at = surface.vertex_levels[v];
    const Vec3 drive{surface.level[at[0]], surface.level[at[1]], surface.level[at[2]]};
    const Vec3 xyz = to_d50 * drive;
    const Vec3 lab = lab_of({xyz.x + black_d50.x, xyz.y + black_d50.y, xyz.z + black_d50.z});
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
  Crossings crossings{gamut.outer.data(), scratch};
  for (const CubeSurface::Triangle& t : surface.triangles) {
    // A face at drive 0 is seen from outside from the other side of the cube.
    const bool reverse = t.near != mirrored;
    const std::size_t second = reverse ? 2 : 1, third = reverse ? 1 : 2;
    slice_triangle({t.vertex[0], t.vertex[second], t.vertex[third]},
                   {t.edge[second - 1], t.edge[third - 1], t.edge[2]}, hue, scratch, crossings);
  }
  add_irregular(scratch, gamut);
  return gamut;
}

double gamut_volume(const CielabGamut& gamut) {
  return volume_of(regular_sums(gamut, no_others).squares, gamut);
}

double gamut_intersection_volume(const CielabGamut& a, const CielabGamut& b) {
  const auto others = [&](std::size_t cell) {
    return std::pair{pair_of(b.outer[cell], unbounded), both(unbounded)};
  };
  return shared_volume_of(regular_sums(a, others).shared[0], a, b);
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
  return rings_of(regular_sums(gamut, no_others).slab, gamut);
}

ColourVolume colour_volume(const CielabGamut& gamut) {
  std::array<const CielabGamut*, volume_references.size()> references{};
  for (std::size_t k = 0; k < volume_references.size(); ++k) {
    references[k] = &reference_cielab_gamut(volume_references[k]);
  }
  static_assert(volume_references.size() == 3);
  const double* outer_0 = references[0]->outer.data();
  const double* outer_1 = references[1]->outer.data();
  const double* outer_2 = references[2]->outer.data();
  const auto others = [&](std::size_t cell) {
    return std::pair{pair_of(outer_0[cell], outer_1[cell]), pair_of(outer_2[cell], unbounded)};
  };
  // The volume, its shares with the references and its rings from one pass over the cells.
  const RegularSums sums = regular_sums(gamut, others);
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
