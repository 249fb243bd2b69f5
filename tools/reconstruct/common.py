"""Shared pieces of the spectrum reconstruction: the standard grid, a portable random source,
monotone interpolation, number forms and the landmark check collector."""

import math

# Standard grid: 380..780 nm in 1 nm steps.
GRID_START_NM = 380
GRID_END_NM = 780
GRID_COUNT = GRID_END_NM - GRID_START_NM + 1
GRID_NM = list(range(GRID_START_NM, GRID_END_NM + 1))

# Photon energy in eV of a wavelength in nm: E = hc / lambda (CODATA hc = 1239.841984 eV nm).
HC_EV_NM = 1239.841984


def index_of(wavelength_nm):
    return wavelength_nm - GRID_START_NM


def energy_ev(wavelength_nm):
    return HC_EV_NM / wavelength_nm


class Rng:
    """splitmix64 with Box-Muller normals: the same numbers on every Python version and machine,
    which the standard library's generators do not promise across releases."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK
        self.spare = None

    def next_u64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def uniform(self):
        """A double in (0, 1), never exactly 0."""
        return ((self.next_u64() >> 11) + 0.5) / float(1 << 53)

    def normal(self):
        if self.spare is not None:
            value, self.spare = self.spare, None
            return value
        radius = math.sqrt(-2.0 * math.log(self.uniform()))
        angle = 2.0 * math.pi * self.uniform()
        self.spare = radius * math.sin(angle)
        return radius * math.cos(angle)


def pchip(xs, ys):
    """Monotone cubic Hermite interpolant (Fritsch-Carlson) through (xs, ys); constant outside."""
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    delta = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    slopes = [0.0] * n
    for i in range(1, n - 1):
        if delta[i - 1] * delta[i] > 0:
            w1 = 2 * h[i] + h[i - 1]
            w2 = h[i] + 2 * h[i - 1]
            slopes[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i])
    slopes[0] = delta[0] if n > 1 else 0.0
    slopes[-1] = delta[-1] if n > 1 else 0.0
    if delta[0] * slopes[0] <= 0:
        slopes[0] = 0.0
    if delta[-1] * slopes[-1] <= 0:
        slopes[-1] = 0.0

    def evaluate(x):
        if x <= xs[0]:
            return ys[0]
        if x >= xs[-1]:
            return ys[-1]
        k = 0
        while xs[k + 1] < x:
            k += 1
        t = (x - xs[k]) / h[k]
        t2, t3 = t * t, t * t * t
        return ((2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h[k] * slopes[k] +
                (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h[k] * slopes[k + 1])

    return evaluate


def round_sig(value, digits):
    """The double nearest to value rounded to `digits` significant decimal digits."""
    return float(f"{value:.{digits - 1}e}")


def round_dec(value, decimals):
    return float(f"{value:.{decimals}f}")


def number_text(value):
    """JSON number text: the shortest decimal form that reads back to the same double."""
    assert math.isfinite(value)
    return repr(float(value))


def smoothstep(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def window(lo, hi, x):
    """sin^2 bump that is 0 at and outside lo and hi and 1 in the middle."""
    if x <= lo or x >= hi:
        return 0.0
    return math.sin(math.pi * (x - lo) / (hi - lo)) ** 2


class Checks:
    """Collects landmark results; `finish` exits non-zero when any landmark is missed."""

    def __init__(self, title):
        self.title = title
        self.lines = []
        self.failed = 0

    def check(self, ok, what):
        self.lines.append(("ok  " if ok else "FAIL") + "  " + what)
        if not ok:
            self.failed += 1
        return ok

    def exact(self, values, wavelength_nm, expected, label):
        got = values[index_of(wavelength_nm)]
        return self.check(got == expected, f"{label} at {wavelength_nm} nm = {got!r} (want {expected!r})")

    def report(self, out):
        out.write(f"== {self.title}\n")
        for line in self.lines:
            out.write(line + "\n")
