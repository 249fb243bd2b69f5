#!/usr/bin/env python3
"""The default design's run (`lumora --json '{}'`) written with numpy, timed against the C++ `run`.

It follows spectrum_lumora::run step by step on the project's own data: the InGaN model deforms
the built-in 20 mA template to 460 nm and 530 nm at 20 mA, the channels and the KSF red are
peak-normalised, the shares are solved in closed form for the target white point (Newton polish
when the closed form misses), the white is mixed, and then come its xy, the channel primaries
behind the three colour filters with their coverage, and the four judgement items.

    python3 benchmarks/default_run.py                     # results and the median CPU time of a run
    python3 benchmarks/default_run.py --check REPORT.json # also compares with a lumora report
    python3 benchmarks/default_run.py --repeat 2000       # runs timed (default 500)

The measured spectra are read from the documents the C++ build embeds (spectrum_io/data,
spectrum_lumora/data, spectrum_checker/data); the CIE 1931 observer and the blue-light hazard
table exist only as C++ tables, so they are read from those sources.
"""

import argparse
import csv
import decimal
import json
import math
import pathlib
import re
import statistics
import sys
import time
import timeit

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parent.parent

FIRST_NM, LAST_NM = 380, 780
GRID = np.arange(FIRST_NM, LAST_NM + 1, dtype=float)  # the standard grid, 401 samples

# spectrum_core/include/spectrum_core/model.hpp: the width formula.
REFERENCE_CURRENT_MA = 20.0
REFERENCE_FWHM_NM = 13.59
FWHM_SLOPE_NM = 1.342
REFERENCE_WAVELENGTH_NM = 447.53
HALF_MAX = 0.5

# spectrum_lumora/include/spectrum_lumora/optimize.hpp and pipeline.hpp: the default request.
SINGULAR_PIVOT = 1e-15
SHARE_FLOOR = 0.01
DERIVATIVE_STEP_FACTOR = 1.05
DERIVATIVE_FLOOR = 1e-12
EVALUATION_BUDGET = 50
TARGET = (0.27, 0.26, 0.005)  # x, y, tolerance

# spectrum_colorimeter: the red leak band, the four-point rule and the reference areas.
RED_BLUE_BAND_NM = (420, 500)
QUAD_TRIGGER_RATIO = 0.1
EXPAND_TOLERANCE = 1e-15
NTSC_AREA = 0.1582
BT2020_AREA = 0.21186649999999996
SAME_POINT_TOLERANCE = 1e-12
MIN_TURN = 1e-15

# spectrum_checker/include/spectrum_checker/checks.hpp: JudgeConfig's defaults.
BAND_TOLERANCE_NM = 1e-9
JUDGE = dict(illuminance_lx=500.0, distance_mm=200.0, source_radius_mm=5.0, lb_limit=100.0,
             blue_band=(400, 500), green_band=(500, 580), red_band=(580, 780),
             hazard_band=(415, 460), hazard_ref_band=(400, 500), uv_edge_band=(380, 384),
             blue_half_width_nm=20.0, blue_ratio_max=0.18, peak_ratio_max=1.8,
             hazard_ratio_max=0.45, uv_edge_ratio_max=0.001)
KM_LM_PER_W = 683.0


# --- data -----------------------------------------------------------------------------------

def read_cpp_rows(path, start_marker, width):
    """The numeric rows {a, b, ...} of the C++ table that follows start_marker."""
    text = (ROOT / path).read_text(encoding="utf-8")
    block = text[text.index(start_marker):]
    block = block[:block.index("}};")]
    number = r"\s*([-+0-9.eE]+)\s*"
    rows = re.findall(r"\{" + ",".join([number] * width) + r"\}", block)
    return np.array([[float(v) for v in row] for row in rows])


def load_data():
    baseline = json.loads((ROOT / "spectrum_io/data/ingan_baseline_20ma.json").read_text("utf-8"))
    samples = baseline["samples"]
    data = {
        "template_nm": np.array([s["wavelength_nm"] for s in samples], dtype=float),
        "template_values": np.array([s["relative_intensity"] for s in samples], dtype=float),
    }
    for name, file in (("red", "ksf_red"), ("cf_r", "cf_r"), ("cf_g", "cf_g"), ("cf_b", "cf_b")):
        asset = json.loads((ROOT / f"spectrum_lumora/data/{file}.json").read_text("utf-8"))
        data[name] = np.array(asset["intensities"], dtype=float)

    # The observer every 5 nm, interpolated onto the 1 nm grid as observer_1nm() does.
    table = read_cpp_rows("spectrum_colorimeter/src/observer_table.cpp", "kObserver5nm", 4)
    t = (GRID - FIRST_NM) / 5.0
    i = np.floor(t).astype(int)
    j = np.minimum(i, len(table) - 2) + 1
    f = t - i
    data["cmf"] = np.stack([table[i, c] * (1 - f) + table[j, c] * f for c in (1, 2, 3)])

    # V(λ): the CIE's 13 decimals rounded to seven on the text, halves away from zero, as
    # spectrum_checker/data/make_photopic_v_table.py makes the checker's table.
    with open(ROOT / "spectrum_checker/data/cie_photopic_v_1nm.csv", newline="") as file:
        seven = decimal.Decimal("0.0000001")
        v = [float(decimal.Decimal(row["v"]).quantize(seven, rounding=decimal.ROUND_HALF_UP))
             for row in csv.DictReader(file)]
    data["photopic_v"] = np.array(v)

    hazard = read_cpp_rows("spectrum_checker/src/weights.cpp", "hazard_table", 2)
    data["hazard_b"] = np.array([blue_hazard_b(nm, hazard) for nm in GRID])
    return data


def blue_hazard_b(nm, table):
    """spectrum_checker::blue_hazard_b."""
    if nm < 400:
        return 0.01
    if nm <= 500:
        k = int(np.count_nonzero(table[:, 0] < nm))
        if k == 0 or k == len(table):
            return 0.1
        (wa, ba), (wb, bb) = table[k - 1], table[k]
        return ((bb - ba) * (nm - wa)) / (wb - wa) + ba
    if nm <= 600:
        return math.pow(10.0, (450.0 - nm) / 50.0)
    if nm <= 700:
        return 0.001
    return 0.0


# --- the InGaN model ------------------------------------------------------------------------

def half_max_crossing(w, v, start, direction):
    """spectrum_core::half_max_crossing: the first crossing of 0.5 walking away from start."""
    if direction < 0:
        ks = np.arange(start, 0, -1)
        other = ks - 1
    else:
        ks = np.arange(start, len(v) - 1)
        other = ks + 1
    crossing = (v[other] - HALF_MAX) * (v[ks] - HALF_MAX) < 0
    on_level = (ks != start) & (v[ks] == HALF_MAX)
    hits = np.flatnonzero(crossing | on_level)
    if hits.size:
        h = hits[0]
        k, o = ks[h], other[h]
        if crossing[h]:
            return (w[o] - w[k]) * ((HALF_MAX - v[k]) / (v[o] - v[k])) + w[k]
        return w[k]
    end = 0 if direction < 0 else len(v) - 1
    if start != end and v[end] == HALF_MAX:
        return w[end]
    return None


def prepare_template(w, values):
    v = np.where(np.isfinite(values) & (values > 0), values, 0.0)
    p = len(v) - 1 - int(np.argmax(v[::-1]))  # the last of equal maxima
    v = v / v[p]
    left = half_max_crossing(w, v, p, -1)
    right = half_max_crossing(w, v, p, +1)
    if left is None or right is None or not right > left:
        raise ValueError("template without a half-maximum width")
    return w, v, w[p], right - left


def linear(xs, ys, x):
    """spectrum_core::linear on many arguments: the bisection's bracket, the same arithmetic."""
    lo = np.clip(np.searchsorted(xs, x, side="right") - 1, 0, len(xs) - 2)
    hi = lo + 1
    value = ((x - xs[lo]) * (ys[hi] - ys[lo])) / (xs[hi] - xs[lo]) + ys[lo]
    inside = np.isfinite(x) & (x >= xs[0]) & (x <= xs[-1])
    return np.where(inside, value, 0.0)


def compute_metrics(peak, target, w, v):
    """spectrum_core::compute_metrics: the measurements a prediction must pass."""
    g = len(v) - 1 - int(np.argmax(v[::-1]))
    left = half_max_crossing(w, v, g, -1)
    right = half_max_crossing(w, v, g, +1)
    if left is None or right is None or not left <= w[g] <= right:
        raise ValueError("generated spectrum without a half-maximum width")
    dx = np.diff(w)
    mean_intensity = (v[1:] + v[:-1]) * 0.5
    denominator = np.sum(mean_intensity * dx)
    centroid = np.sum(((w[1:] + w[:-1]) * 0.5 * mean_intensity) * dx) / denominator
    return dict(sampled_peak_nm=w[g], fwhm_nm=right - left, centroid_nm=centroid)


def generate_ingan(template, peak_nm, current_ma):
    w, v, template_peak, template_fwhm = template
    ratio = peak_nm / REFERENCE_WAVELENGTH_NM
    target = (ratio * ratio) * (math.log(current_ma / REFERENCE_CURRENT_MA) * FWHM_SLOPE_NM
                                + REFERENCE_FWHM_NM)
    x = ((GRID - peak_nm) * template_fwhm) / target + template_peak
    intensities = linear(w, v, x)
    intensities[~np.isfinite(intensities) | (intensities < 0)] = 0.0
    intensities /= intensities.max()
    compute_metrics(peak_nm, target, GRID, intensities)
    return intensities


# --- colour ---------------------------------------------------------------------------------

def xyz(values, cmf):
    return cmf @ values


def chromaticity(t):
    s = t[0] + t[1] + t[2]
    if not (s > 0 and math.isfinite(s)):
        return None
    return t[0] / s, t[1] / s


def synthesize_white(channels, shares):
    mixed = channels[0] * shares[0]
    mixed = channels[1] * shares[1] + mixed
    mixed = channels[2] * shares[2] + mixed
    return mixed / mixed.max()


def within(xy, target):
    return abs(xy[0] - target[0]) <= target[2] and abs(xy[1] - target[1]) <= target[2]


def optimize(channel_xyz, channels, cmf, target):
    """spectrum_lumora::optimize: the closed form, then the Newton polish if it misses."""
    tx, ty, _ = target
    t = np.array([tx / ty, 1.0, (1 - tx - ty) / ty])
    w = np.linalg.solve(np.array(channel_xyz).T, t)
    if (w < 0).any():
        raise ValueError("target outside the channels' triangle")
    s = w / w.sum()
    if (s < SHARE_FLOOR).any():
        raise ValueError("a share below the floor")

    def evaluate(shares):
        return chromaticity(xyz(synthesize_white(channels, shares), cmf))

    xy = evaluate(s)
    evals = 1
    if within(xy, target):
        return "closed_form", s, xy, evals
    clamp = lambda share: min(1.0, max(SHARE_FLOOR, share))  # noqa: E731
    while True:
        c = s[2]
        e = clamp(DERIVATIVE_STEP_FACTOR * c)
        dx = (evaluate([s[0], s[1], e])[0] - xy[0]) / (e - c)
        if abs(dx) > DERIVATIVE_FLOOR:
            s[2] = clamp(c - (xy[0] - tx) / dx)
        g = s[1]
        h = clamp(DERIVATIVE_STEP_FACTOR * g)
        dy = (evaluate([s[0], h, s[2]])[1] - xy[1]) / (h - g)
        if abs(dy) > DERIVATIVE_FLOOR:
            s[1] = clamp(g - (xy[1] - ty) / dy)
        xy = evaluate(s)
        evals += 3
        if within(xy, target):
            return "newton_polish", s, xy, evals
        if evals >= EVALUATION_BUDGET:
            raise ValueError("evaluation budget exhausted")


def triangle_area(p):
    return abs(p[0][0] * (p[1][1] - p[2][1]) + p[1][0] * (p[2][1] - p[0][1]) +
               p[2][0] * (p[0][1] - p[1][1])) * 0.5


def convex_hull_area(points):
    """spectrum_colorimeter::convex_hull_area (monotone chain)."""
    ordered = sorted(points)  # ascending x, ties ascending y
    distinct = []
    for p in ordered:
        if distinct and abs(p[0] - distinct[-1][0]) < SAME_POINT_TOLERANCE and \
                abs(p[1] - distinct[-1][1]) < SAME_POINT_TOLERANCE:
            continue
        distinct.append(p)
    if len(distinct) < 3:
        return None

    def cross(o, a, p):
        return (a[0] - o[0]) * (p[1] - o[1]) - (a[1] - o[1]) * (p[0] - o[0])

    def chain(seq):
        out = []
        for p in seq:
            while len(out) >= 2 and cross(out[-2], out[-1], p) <= MIN_TURN:
                out.pop()
            out.append(p)
        return out

    hull = chain(distinct)[:-1] + chain(distinct[::-1])[:-1]
    if len(hull) < 3:
        return None
    twice = sum(a[0] * b[1] - a[1] * b[0] for a, b in zip(hull, hull[1:] + hull[:1]))
    area = abs(twice) * 0.5
    return area if area > 0 and math.isfinite(area) else None


def coverage(area):
    return [area / NTSC_AREA * 100, area / BT2020_AREA * 100]


def analyze_channels(blue, green, red, cf_r, cf_g, cf_b, cmf):
    """spectrum_colorimeter::analyze_channels: each channel behind its own filter."""
    blue, green, red = (c / c.max() for c in (blue, green, red))

    def received(channel, cf):
        spectrum = channel * cf
        return dict(spectrum=spectrum, peak_nm=GRID[int(np.argmax(spectrum))],
                    peak_value=spectrum.max(), xy=chromaticity(xyz(spectrum, cmf)))

    out = dict(b1=received(blue, cf_b), g1=received(green, cf_g), r1=received(red, cf_r))
    lo, hi = (nm - FIRST_NM for nm in RED_BLUE_BAND_NM)
    out["r_blue_peak_ratio"] = max(0.0, red[lo:hi + 1].max())
    out["quad_triggered"] = out["r_blue_peak_ratio"] > QUAD_TRIGGER_RATIO
    if out["quad_triggered"]:
        out["b2"] = received(red, cf_b)
    b, g, r = out["b1"]["xy"], out["g1"]["xy"], out["r1"]["xy"]
    if b and g and r:
        tri = triangle_area([b, g, r])
        out["coverage_three"] = coverage(tri)
        if "b2" in out and out["b2"]["xy"]:
            quad = convex_hull_area([b, g, r, out["b2"]["xy"]])
            if quad is not None:
                out["quad_effect"] = dict(tri_area=tri, quad_area=quad,
                                          expands=quad > tri + EXPAND_TOLERANCE)
                out["coverage_four"] = coverage(quad)
    return out


# --- the judgement --------------------------------------------------------------------------

def in_band(band):
    lo, hi = band
    return (lo - BAND_TOLERANCE_NM <= GRID) & (GRID <= hi + BAND_TOLERANCE_NM)


def band_peak(values, band):
    mask = in_band(band)
    k = int(np.argmax(np.where(mask, values, -np.inf)))  # the first of equal maxima
    return GRID[k], values[k]


def judge(white, data):
    """spectrum_checker::judge on the white as judge_white hands it over."""
    c = JUDGE
    # SpectrumJson::load: negatives to 0, then the white resampled onto the grid it is already on.
    values = np.where(white < 0, 0.0, white)
    loaded = values.copy()
    loaded[1:] = values[:-1] + (GRID[1:] - GRID[:-1]) * (values[1:] - values[:-1]) / \
        (GRID[1:] - GRID[:-1])
    v = loaded
    total = v.sum()
    if not total > 0:
        raise ValueError("all-zero spectrum")
    peak = max(0.0, v.max())
    metrics = {}

    uv = v[in_band(c["uv_edge_band"])].max()
    metrics["uv_edge_ratio"] = math.inf if peak <= 0 else uv / peak
    sum_b = np.sum(data["hazard_b"] * v)
    sum_v = np.sum(data["photopic_v"] * v)
    metrics["kb_blue_hazard"] = sum_b / (sum_v * KM_LM_PER_W) if sum_v > 0 else math.inf
    d_m, r_m = c["distance_mm"] / 1000, c["source_radius_mm"] / 1000
    luminance = c["illuminance_lx"] * d_m * d_m / (r_m * math.pi * r_m)
    metrics["kb_rg0_limit"] = c["lb_limit"] / luminance
    item1 = (metrics["uv_edge_ratio"] <= c["uv_edge_ratio_max"] and sum_v > 0 and
             metrics["kb_blue_hazard"] <= metrics["kb_rg0_limit"])

    blue_nm, blue_value = band_peak(v, c["blue_band"])
    lo = max(blue_nm - c["blue_half_width_nm"], FIRST_NM)
    hi = min(blue_nm + c["blue_half_width_nm"], LAST_NM)
    metrics["blue_band_ratio"] = v[in_band((lo, hi))].sum() / total
    item2 = metrics["blue_band_ratio"] <= c["blue_ratio_max"]

    green_nm, green_value = band_peak(v, c["green_band"])
    red_nm, red_value = band_peak(v, c["red_band"])
    metrics.update(blue_peak_nm=blue_nm, blue_peak_value=blue_value, green_peak_nm=green_nm,
                   green_peak_value=green_value, red_peak_nm=red_nm, red_peak_value=red_value)
    metrics["blue_green_ratio"] = blue_value / green_value if green_value > 0 else math.inf
    metrics["blue_red_ratio"] = blue_value / red_value if red_value > 0 else math.inf
    item3 = metrics["blue_green_ratio"] <= c["peak_ratio_max"] and \
        metrics["blue_red_ratio"] <= c["peak_ratio_max"]

    num = v[in_band(c["hazard_band"])].sum()
    den = v[in_band(c["hazard_ref_band"])].sum()
    metrics["hazard_blue_ratio"] = num / den if den > 0 else math.inf
    item4 = den > 0 and metrics["hazard_blue_ratio"] < c["hazard_ratio_max"]
    return [bool(item1), bool(item2), bool(item3), bool(item4)], metrics


# --- the run --------------------------------------------------------------------------------

def run(data, blue_peak_nm=460.0, green_peak_nm=530.0, current_ma=20.0, target=TARGET):
    template = prepare_template(data["template_nm"], data["template_values"])
    blue = generate_ingan(template, blue_peak_nm, current_ma)
    green = generate_ingan(template, green_peak_nm, current_ma)
    channels = [blue / blue.max(), green / green.max(), data["red"] / data["red"].max()]
    cmf = data["cmf"]
    channel_xyz = [xyz(channel, cmf) for channel in channels]
    method, shares, _, evals = optimize(channel_xyz, channels, cmf, target)
    white = synthesize_white(channels, shares)
    white_xy = chromaticity(xyz(white, cmf))
    if not within(white_xy, target):
        raise ValueError("the white misses the target")
    primaries = analyze_channels(*channels, data["cf_r"], data["cf_g"], data["cf_b"], cmf)
    passed, metrics = judge(white, data)
    return dict(method=method, evals=evals, shares=list(shares), white=white, white_xy=white_xy,
                channels=primaries, passed=passed, metrics=metrics)


def compare(result, report_path):
    """Differences from a lumora report (the default design); empty when they agree."""
    report = json.loads(pathlib.Path(report_path).read_text("utf-8"))["report"]
    pairs = [("white_xy", result["white_xy"], report["white_xy"]),
             ("shares", result["shares"], report["shares"]),
             ("white_spectrum", result["white"], report["white_spectrum"])]
    channels = report["channels"]
    for name in ("b1", "g1", "r1"):
        pairs.append((f"channels.{name}.xy", result["channels"][name]["xy"], channels[name]["xy"]))
    pairs.append(("coverage_three", [c for c in result["channels"]["coverage_three"]],
                  [c["coverage_percent"] for c in channels["coverage_three"]]))
    if channels["coverage_four"] is not None:
        pairs.append(("coverage_four", result["channels"]["coverage_four"],
                      [c["coverage_percent"] for c in channels["coverage_four"]]))
    for key in ("kb_blue_hazard", "blue_band_ratio", "blue_green_ratio", "blue_red_ratio",
                "hazard_blue_ratio"):
        pairs.append((key, [result["metrics"][key]], [report["check"]["metrics"][key]]))
    faults = []
    for name, mine, theirs in pairs:
        if theirs is None or len(mine) != len(theirs) or \
                not np.allclose(mine, theirs, rtol=1e-9, atol=1e-12):
            faults.append(f"{name}: {list(mine)[:4]} against {list(theirs or [])[:4]}")
    if result["passed"] != [c["passed"] for c in report["check"]["checks"]]:
        faults.append(f"judgement: {result['passed']}")
    if result["method"] != report["optimize"]["method"] or \
            result["evals"] != report["optimize"]["evals"]:
        faults.append(f"optimizer: {result['method']} after {result['evals']} evaluations")
    if result["channels"]["quad_triggered"] != channels["quad_triggered"]:
        faults.append("four-point trigger")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="REPORT", help="a `lumora --json '{}'` report")
    parser.add_argument("--repeat", type=int, default=500, help="timed runs (default 500)")
    args = parser.parse_args()

    data = load_data()
    result = run(data)
    print(f"white xy ({result['white_xy'][0]:.12f}, {result['white_xy'][1]:.12f}), shares "
          + ", ".join(f"{s:.12f}" for s in result["shares"]) + f", {result['method']}")
    print("coverage NTSC {:.6f} %, BT.2020 {:.6f} %; judgement {}".format(
        *result["channels"]["coverage_three"], result["passed"]))
    if args.check:
        faults = compare(result, args.check)
        for fault in faults:
            print("DIFFERENT:", fault)
        if faults:
            return 1
        print("agrees with", args.check)
    if args.repeat > 0:
        # CPU time, as Google Benchmark reports for the C++ run: the machine is shared.
        timer = timeit.Timer(lambda: run(data), timer=time.process_time)
        number = 20
        times = [t / number for t in timer.repeat(repeat=max(1, args.repeat // number),
                                                  number=number)]
        print(f"median of one run: {statistics.median(times) * 1e6:.1f} us CPU "
              f"({len(times)} rounds of {number} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
