#!/usr/bin/env python3
"""Draws the five reconstructed spectra into spectrum_lumora/data/reconstructed_spectra.png.

    python3 tools/reconstruct/plot.py

Needs matplotlib (Debian: python3-matplotlib); only for this picture, never for the build."""

import json
import pathlib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]
DATA = REPO / "spectrum_lumora" / "data"
BASELINE = REPO / "spectrum_io" / "data" / "ingan_baseline_20ma.json"
OUT = DATA / "reconstructed_spectra.png"


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def main():
    base = load(BASELINE)
    bw = [s["wavelength_nm"] for s in base["samples"]]
    bv = [s["relative_intensity"] for s in base["samples"]]
    red = load(DATA / "ksf_red.json")
    filters = [(load(DATA / f"{key}.json"), label, colour) for key, label, colour in
               (("cf_r", "CF_R", "#a32d2d"), ("cf_g", "CF_G", "#3b6d11"),
                ("cf_b", "CF_B", "#185fa5"))]
    w = red["wavelengths"]

    fig, ax = plt.subplots(2, 2, figsize=(13, 8.5))
    a = ax[0][0]
    a.plot(bw, bv, color="#185fa5", lw=1.2)
    a.set_title("InGaN blue baseline, 20 mA (raw relative intensity)")
    a.set_xlim(400, 540)
    a.axhline(max(bv) / 2, color="grey", lw=0.6, ls=":")
    a.annotate("half maximum", (505, max(bv) / 2), fontsize=8, color="grey", va="bottom")

    a = ax[0][1]
    a.plot(bw, bv, color="#185fa5", lw=0.9, label="baseline")
    a.plot(w, red["intensities"], color="#a32d2d", lw=0.9, label="KSF red")
    a.set_yscale("symlog", linthresh=1e-8)
    a.set_title("Both emission spectra on a symmetric log scale (noise floor, negatives)")
    a.axhline(0, color="black", lw=0.5)
    a.legend(loc="upper right")

    a = ax[1][0]
    a.plot(w, red["intensities"], color="#a32d2d", lw=1.0)
    a.set_title("KSF red (K2SiF6:Mn4+) with residual InGaN pump at 443 nm")
    inset = a.inset_axes([0.06, 0.45, 0.35, 0.45])
    inset.plot(w, red["intensities"], color="#a32d2d", lw=0.9)
    inset.set_xlim(600, 660)
    inset.tick_params(labelsize=7)
    inset.set_title("600-660 nm", fontsize=8)

    a = ax[1][1]
    for doc, label, colour in filters:
        a.plot(w, doc["intensities"], color=colour, lw=1.0, label=label)
    a.set_title("Colour-filter transmissions (relative scale)")
    a.set_ylim(0, 0.145)
    a.legend(loc="upper center")

    for row in ax:
        for a in row:
            a.set_xlabel("wavelength (nm)")
            a.grid(alpha=0.25)
    ax[0][1].set_xlim(380, 780)
    ax[1][0].set_xlim(380, 780)
    ax[1][1].set_xlim(380, 780)
    fig.suptitle("Reconstructed built-in spectra (meet the published landmarks; not the original "
                 "measurements)", fontsize=12)
    fig.tight_layout()
    fig.savefig(OUT, dpi=110)
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
