"""A small copy of the InGaN template model, used only to check the reconstructed baseline.

It follows the program's order of floating-point operations step for step (template
preparation, half-maximum crossings, trapezoidal centroid, the linear stretch of the template),
so the figures it prints are the ones the program's own model will produce from the document."""

import math

from common import GRID_NM

REFERENCE_CURRENT_MA = 20.0
WIDTH_AT_REFERENCE_NM = 13.59
WIDTH_SLOPE_NM = 1.342
REFERENCE_WAVELENGTH_NM = 447.53


class ModelCheckError(Exception):
    pass


def half_max_crossing(w, v, start, direction):
    n = len(w)
    if direction == -1:
        for k in range(start, 0, -1):
            if (v[k] - 0.5) * (v[k - 1] - 0.5) < 0:
                return (w[k - 1] - w[k]) * ((0.5 - v[k]) / (v[k - 1] - v[k])) + w[k]
            if k != start and v[k] == 0.5:
                return w[k]
        if start != 0 and v[0] == 0.5:
            return w[0]
        return None
    if direction == 1:
        for k in range(start, n - 1):
            if (v[k + 1] - 0.5) * (v[k] - 0.5) < 0:
                return (w[k + 1] - w[k]) * ((0.5 - v[k]) / (v[k + 1] - v[k])) + w[k]
            if k != start and v[k] == 0.5:
                return w[k]
        if n - 1 != start and v[n - 1] == 0.5:
            return w[n - 1]
        return None
    return None


def last_max_index(values):
    best = 0
    for i, value in enumerate(values):
        if value >= values[best]:
            best = i
    return best


class Template:
    def __init__(self, wavelengths_nm, raw):
        cleaned = [x if (math.isfinite(x) and x > 0) else 0.0 for x in raw]
        p = last_max_index(cleaned)
        peak = cleaned[p]
        if not (peak > 0 and math.isfinite(peak)):
            raise ModelCheckError("template maximum is not positive")
        self.w = list(wavelengths_nm)
        self.v = [x / peak for x in cleaned]
        self.peak_index = p
        self.peak_nm = self.w[p]
        self.left = half_max_crossing(self.w, self.v, p, -1)
        self.right = half_max_crossing(self.w, self.v, p, 1)
        if self.left is None or self.right is None or not self.right > self.left:
            raise ModelCheckError("template half-maximum crossings not found")
        self.fwhm_nm = self.right - self.left

    def sample(self, x):
        value = linear(self.w, self.v, x)
        return 0.0 if value is None else value


def linear(xs, ys, x):
    if not math.isfinite(x):
        return None
    n = len(xs)
    if n < 2 or len(ys) != n:
        return None
    if x < xs[0] or x > xs[n - 1]:
        return None
    if n == 2:
        lo, hi = 0, 1
    else:
        lo, hi = 0, n - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if x >= xs[mid]:
                lo = mid
            else:
                hi = mid
    if xs[hi] - xs[lo] <= 0:
        return None
    return ((x - xs[lo]) * (ys[hi] - ys[lo])) / (xs[hi] - xs[lo]) + ys[lo]


def centroid(w, v):
    numerator = 0.0
    denominator = 0.0
    for i in range(1, len(w)):
        dx = w[i] - w[i - 1]
        m = (w[i] + w[i - 1]) * 0.5
        a = (v[i] + v[i - 1]) * 0.5
        numerator += (m * a) * dx
        denominator += a * dx
    return numerator / denominator


def metrics(w, v):
    g = last_max_index(v)
    left = half_max_crossing(w, v, g, -1)
    right = half_max_crossing(w, v, g, 1)
    if left is None or right is None:
        raise ModelCheckError("no half-maximum crossing in model output")
    return {
        "sampled_peak_nm": w[g],
        "left_half_max_nm": left,
        "right_half_max_nm": right,
        "sampled_fwhm_nm": right - left,
        "centroid_nm": centroid(w, v),
    }


def target_fwhm_nm(peak_nm, current_ma):
    ratio = peak_nm / REFERENCE_WAVELENGTH_NM
    return (ratio * ratio) * (math.log(current_ma / REFERENCE_CURRENT_MA) * WIDTH_SLOPE_NM +
                              WIDTH_AT_REFERENCE_NM)


def predict(template, peak_nm, current_ma):
    """Peak-normalised model output on the standard grid (before metrics)."""
    q = target_fwhm_nm(peak_nm, current_ma)
    s = template.fwhm_nm
    p = template.peak_nm
    out = []
    for wavelength in GRID_NM:
        x = ((wavelength - peak_nm) * s) / q + p
        out.append(template.sample(x))
    out = [x if (math.isfinite(x) and x >= 0) else 0.0 for x in out]
    m = max([0.0] + out)
    if not (m > 0 and math.isfinite(m)):
        raise ModelCheckError("model output is zero")
    return [x / m for x in out]


def nonzero_range(values):
    """(first, last) wavelength of non-zero output, and whether the non-zero samples are contiguous."""
    idx = [i for i, x in enumerate(values) if x != 0.0]
    if not idx:
        return None, None, False
    contiguous = idx[-1] - idx[0] + 1 == len(idx)
    return GRID_NM[idx[0]], GRID_NM[idx[-1]], contiguous
