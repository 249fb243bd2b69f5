"""The default design on the reconstructed data: blue 460 nm and green 530 nm at 20 mA from the
InGaN model on the baseline, the built-in red and the three filters. Checks that the default
target lies inside the channel triangle with every closed-form share at least 0.01, and reports
the screen gamut."""

import colour
import ledmodel
from common import GRID_NM, Checks

BLUE_PEAK_NM = 460.0
GREEN_PEAK_NM = 530.0
CURRENT_MA = 20.0
TARGET_XY = (0.27, 0.26)
TOLERANCE = 0.005


def check(baseline_values, red, cf_r, cf_g, cf_b):
    checks = Checks("default design (blue 460 nm, green 530 nm, 20 mA, built-in red)")
    template = ledmodel.Template(GRID_NM, baseline_values)
    blue = ledmodel.predict(template, BLUE_PEAK_NM, CURRENT_MA)
    green = ledmodel.predict(template, GREEN_PEAK_NM, CURRENT_MA)
    red_n = colour.max_normalize(red)
    channels = {"blue": blue, "green": green, "red": red_n}
    for name, spectrum in channels.items():
        xy = colour.chromaticity(colour.xyz(spectrum))
        checks.check(xy is not None, f"{name} channel chromaticity ({xy[0]:.4f}, {xy[1]:.4f})")
    w, shares = colour.closed_form_shares(blue, green, red_n, *TARGET_XY)
    checks.check(all(x >= 0 for x in w), f"target inside the channel triangle (weights {w})")
    checks.check(all(s >= colour.SHARE_FLOOR for s in shares),
                 f"closed-form shares {[round(s, 6) for s in shares]} all >= 0.01")
    white = colour.mix([blue, green, red_n], shares)
    wx, wy = colour.chromaticity(colour.xyz(white))
    checks.check(abs(wx - TARGET_XY[0]) <= TOLERANCE and abs(wy - TARGET_XY[1]) <= TOLERANCE,
                 f"mixed white ({wx:.6f}, {wy:.6f}) on the target")
    r = colour.filtered_primaries(blue, green, red, cf_r, cf_g, cf_b)
    for key in ("B1", "G1", "R1", "B2"):
        if key in r and r[key] is not None:
            checks.check(True, f"{key} = ({r[key][0]:.4f}, {r[key][1]:.4f})")
    ntsc, bt2020 = r["coverage_three"]
    # Narrow InGaN blue and green with KSF red behind LCD filters: wider than a phosphor-green
    # panel, short of the BT.2020 primaries themselves.
    checks.check(90 <= ntsc <= 130 and 70 <= bt2020 <= 95,
                 f"three-primary gamut: NTSC {ntsc:.2f} %, BT.2020 {bt2020:.2f} %")
    checks.check(r["quad_triggered"], f"r_blue_peak_ratio {r['r_blue_peak_ratio']:.6f} > 0.1")
    if r.get("coverage_four"):
        q = r["coverage_four"]
        checks.check(True, f"four-point hull: NTSC {q[0]:.2f} %, BT.2020 {q[1]:.2f} %, "
                     f"expands = {r['expands']}")
    checks.check(all(0 <= t <= 1 for cf in (cf_r, cf_g, cf_b) for t in cf),
                 "filters within [0, 1]: no filter warning")
    return checks
