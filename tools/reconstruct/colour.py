"""Colorimetry for the generator's checks of the default design: CIE 1931 tristimulus values,
the closed-form white-point shares, filtered primaries, gamut coverage and the four-point effect,
computed in the program's order of operations."""

import math

from common import GRID_COUNT

# CIE 1931 2-degree standard colorimetric observer, every 5 nm from 380 to 780 nm
# (wavelength nm, xbar, ybar, zbar), expanded to 1 nm by linear interpolation.
OBSERVER_5NM = [
    (380, 0.001368, 0.000039, 0.00645),
    (385, 0.002184, 0.000064, 0.0105),
    (390, 0.0042, 0.00012, 0.0201),
    (395, 0.0076, 0.00022, 0.0362),
    (400, 0.01431, 0.0004, 0.06785),
    (405, 0.02319, 0.00064, 0.1102),
    (410, 0.04351, 0.0012, 0.2074),
    (415, 0.07763, 0.00218, 0.3713),
    (420, 0.13438, 0.004, 0.6456),
    (425, 0.21477, 0.0073, 1.03905),
    (430, 0.2839, 0.0116, 1.3856),
    (435, 0.3285, 0.01684, 1.62296),
    (440, 0.34828, 0.023, 1.74706),
    (445, 0.34806, 0.0298, 1.7826),
    (450, 0.3362, 0.038, 1.77211),
    (455, 0.3187, 0.048, 1.7441),
    (460, 0.2908, 0.06, 1.6692),
    (465, 0.2511, 0.0739, 1.5281),
    (470, 0.19536, 0.09098, 1.28764),
    (475, 0.1421, 0.1126, 1.0419),
    (480, 0.09564, 0.13902, 0.81295),
    (485, 0.058, 0.1693, 0.6162),
    (490, 0.03201, 0.20802, 0.46518),
    (495, 0.0147, 0.2586, 0.3533),
    (500, 0.0049, 0.323, 0.272),
    (505, 0.0024, 0.4073, 0.2123),
    (510, 0.0093, 0.503, 0.1582),
    (515, 0.0291, 0.6082, 0.1117),
    (520, 0.06327, 0.71, 0.07825),
    (525, 0.1096, 0.7932, 0.05725),
    (530, 0.1655, 0.862, 0.04216),
    (535, 0.225749, 0.91485, 0.02984),
    (540, 0.2904, 0.954, 0.0203),
    (545, 0.3597, 0.9803, 0.0134),
    (550, 0.43345, 0.99495, 0.00875),
    (555, 0.51205, 1.0, 0.00575),
    (560, 0.5945, 0.995, 0.0039),
    (565, 0.6784, 0.9786, 0.00275),
    (570, 0.7621, 0.952, 0.0021),
    (575, 0.8425, 0.9154, 0.0018),
    (580, 0.9163, 0.87, 0.00165),
    (585, 0.9786, 0.8163, 0.0014),
    (590, 1.0263, 0.757, 0.0011),
    (595, 1.0567, 0.6949, 0.001),
    (600, 1.0622, 0.631, 0.0008),
    (605, 1.0456, 0.5668, 0.0006),
    (610, 1.0026, 0.503, 0.00034),
    (615, 0.9384, 0.4412, 0.00024),
    (620, 0.85445, 0.381, 0.00019),
    (625, 0.7514, 0.321, 0.0001),
    (630, 0.6424, 0.265, 0.00005),
    (635, 0.5419, 0.217, 0.00003),
    (640, 0.4479, 0.175, 0.00002),
    (645, 0.3608, 0.1382, 0.00001),
    (650, 0.2835, 0.107, 0.0),
    (655, 0.2187, 0.0816, 0.0),
    (660, 0.1649, 0.061, 0.0),
    (665, 0.1212, 0.04458, 0.0),
    (670, 0.0874, 0.032, 0.0),
    (675, 0.0636, 0.0232, 0.0),
    (680, 0.04677, 0.017, 0.0),
    (685, 0.0329, 0.01192, 0.0),
    (690, 0.0227, 0.00821, 0.0),
    (695, 0.01584, 0.005723, 0.0),
    (700, 0.011359, 0.004102, 0.0),
    (705, 0.008111, 0.002929, 0.0),
    (710, 0.00579, 0.002091, 0.0),
    (715, 0.004109, 0.001484, 0.0),
    (720, 0.002899, 0.001047, 0.0),
    (725, 0.002049, 0.00074, 0.0),
    (730, 0.00144, 0.00052, 0.0),
    (735, 0.001, 0.000361, 0.0),
    (740, 0.00069, 0.000249, 0.0),
    (745, 0.000476, 0.000172, 0.0),
    (750, 0.000332, 0.00012, 0.0),
    (755, 0.000235, 0.000085, 0.0),
    (760, 0.000166, 0.00006, 0.0),
    (765, 0.000117, 0.000042, 0.0),
    (770, 0.000083, 0.00003, 0.0),
    (775, 0.000059, 0.000021, 0.0),
    (780, 0.000042, 0.000015, 0.0),
]
assert len(OBSERVER_5NM) == 81 and OBSERVER_5NM[0][0] == 380 and OBSERVER_5NM[-1][0] == 780

NTSC = ((0.67, 0.33), (0.21, 0.71), (0.14, 0.08))
NTSC_AREA = 0.1582
BT2020 = ((0.708, 0.292), (0.170, 0.797), (0.131, 0.046))
BT2020_AREA = 0.21186649999999996
SHARE_FLOOR = 0.01
QUAD_TRIGGER = 0.1
BLUE_BAND_FIRST, BLUE_BAND_LAST = 40, 120  # 420 and 500 nm


def observer_1nm():
    out = ([], [], [])
    for k in range(GRID_COUNT):
        t = k / 5
        i = math.floor(t)
        j = min(i, 79) + 1
        f = t - i
        for c in range(3):
            out[c].append(OBSERVER_5NM[i][c + 1] * (1 - f) + OBSERVER_5NM[j][c + 1] * f)
    return out


def xyz(values):
    xbar, ybar, zbar = observer_1nm()
    x = y = z = 0.0
    for k in range(min(len(values), GRID_COUNT)):
        x += values[k] * xbar[k]
        y += values[k] * ybar[k]
        z += values[k] * zbar[k]
    return x, y, z


def chromaticity(triple):
    s = triple[0] + triple[1] + triple[2]
    if s > 0 and math.isfinite(s):
        return triple[0] / s, triple[1] / s
    return None


def max_normalize(values):
    m = max(values)
    return [v / m for v in values]


def solve_3x3(a, rhs):
    a = [row[:] for row in a]
    rhs = rhs[:]
    for i in range(3):
        p = i
        for r in range(i, 3):
            if abs(a[r][i]) >= abs(a[p][i]):
                p = r
        if abs(a[p][i]) < 1e-15:
            return None
        a[i], a[p] = a[p], a[i]
        rhs[i], rhs[p] = rhs[p], rhs[i]
        for r in range(3):
            if r == i:
                continue
            f = a[r][i] / a[i][i]
            for c in range(i, 3):
                a[r][c] -= f * a[i][c]
            rhs[r] -= f * rhs[i]
    return [rhs[k] / a[k][k] for k in range(3)]


def closed_form_shares(blue, green, red, tx, ty):
    """Weights of the peak-normalised channels whose mixed white lands on (tx, ty)."""
    cb, cg, cr = xyz(blue), xyz(green), xyz(red)
    m = [[cb[0], cg[0], cr[0]], [cb[1], cg[1], cr[1]], [cb[2], cg[2], cr[2]]]
    w = solve_3x3(m, [tx / ty, 1.0, (1.0 - tx - ty) / ty])
    total = w[0] + w[1] + w[2]
    return w, [x / total for x in w]


def mix(spectra, weights):
    out = [0.0] * GRID_COUNT
    for spectrum, weight in zip(spectra, weights):
        if weight != 0:
            out = [v * weight + s for v, s in zip(spectrum, out)]
    return max_normalize(out)


def triangle_area(p):
    (x0, y0), (x1, y1), (x2, y2) = p
    return abs(x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1)) * 0.5


def convex_hull_area(points):
    pts = sorted(points)
    kept = []
    for p in pts:
        if kept and abs(p[0] - kept[-1][0]) < 1e-12 and abs(p[1] - kept[-1][1]) < 1e-12:
            continue
        kept.append(p)
    if len(kept) < 3:
        return None

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    def chain(seq):
        out = []
        for p in seq:
            while len(out) >= 2 and cross(out[-2], out[-1], p) <= 1e-15:
                out.pop()
            out.append(p)
        return out

    hull = chain(kept)[:-1] + chain(list(reversed(kept)))[:-1]
    if len(hull) < 3:
        return None
    s = 0.0
    for k in range(len(hull)):
        a, b = hull[k], hull[(k + 1) % len(hull)]
        s += a[0] * b[1] - a[1] * b[0]
    area = abs(s) * 0.5
    return area if area > 0 and math.isfinite(area) else None


def coverage(area):
    return area / NTSC_AREA * 100, area / BT2020_AREA * 100


def filtered_primaries(blue, green, red, cf_r, cf_g, cf_b):
    """Primaries of the screen: each peak-normalised channel behind its filter."""
    b, g, r = max_normalize(blue), max_normalize(green), max_normalize(red)
    received = lambda s, cf: [x * t for x, t in zip(s, cf)]
    report = {
        "B1": chromaticity(xyz(received(b, cf_b))),
        "G1": chromaticity(xyz(received(g, cf_g))),
        "R1": chromaticity(xyz(received(r, cf_r))),
    }
    ratio = 0.0
    for i in range(BLUE_BAND_FIRST, BLUE_BAND_LAST + 1):
        ratio = max(ratio, r[i])
    report["r_blue_peak_ratio"] = ratio
    report["quad_triggered"] = ratio > QUAD_TRIGGER
    tri = triangle_area((report["B1"], report["G1"], report["R1"]))
    report["tri_area"] = tri
    report["coverage_three"] = coverage(tri)
    if report["quad_triggered"]:
        report["B2"] = chromaticity(xyz(received(r, cf_b)))
        quad = convex_hull_area([report["B1"], report["G1"], report["R1"], report["B2"]])
        report["quad_area"] = quad
        report["expands"] = quad is not None and quad > tri + 1e-15
        report["coverage_four"] = coverage(quad) if quad is not None else None
    return report
