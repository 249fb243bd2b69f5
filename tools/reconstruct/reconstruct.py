#!/usr/bin/env python3
"""Rebuilds the five reconstructed spectra carried by the program and checks every published
landmark on the documents as written.

    python3 tools/reconstruct/reconstruct.py            # write the documents, then check them
    python3 tools/reconstruct/reconstruct.py --check    # check the committed documents only

Exits with status 1 and lists the failed landmarks when any is missed. Python 3 standard library
only; the output is deterministic (fixed noise seeds, see each module)."""

import argparse
import json
import pathlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import baseline  # noqa: E402
import design  # noqa: E402
import filters  # noqa: E402
import ksf  # noqa: E402
from common import GRID_NM  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]
BASELINE_PATH = REPO / "spectrum_io" / "data" / "ingan_baseline_20ma.json"
ASSET_DIR = REPO / "spectrum_lumora" / "data"
RED_PATH = ASSET_DIR / "ksf_red.json"


def write_bytes(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    # newline="" keeps the CR LF of the baseline document and writes LF elsewhere.
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def read_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def asset_text(name, description, intensities):
    """The four-key asset document; wavelengths as the integers 380 .. 780."""
    doc = {"name": name, "description": description, "wavelengths": GRID_NM,
           "intensities": intensities}
    return json.dumps(doc, ensure_ascii=False, indent=2) + "\n"


def read_asset(path):
    doc = json.loads(read_text(path))
    assert list(doc) == ["name", "description", "wavelengths", "intensities"], path
    assert doc["wavelengths"] == GRID_NM and all(type(w) is int for w in doc["wavelengths"]), path
    assert len(doc["intensities"]) == len(GRID_NM), path
    return doc


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="check the committed documents only")
    args = parser.parse_args()

    if not args.check:
        values, info = baseline.build()
        write_bytes(BASELINE_PATH, baseline.document_text(values))
        print(f"baseline: noise seed {info['seed']}, shoulder {info['shoulder']!r}, "
              f"flank {info['flank']!r}")
        values, info = ksf.build()
        write_bytes(RED_PATH, asset_text(ksf.NAME, ksf.DESCRIPTION, values))
        print(f"KSF red: noise seeds {info['seed_short']}, {info['seed_long']}")
        for f in filters.FILTERS:
            values, info = f.build()
            write_bytes(ASSET_DIR / f"{f.key}.json", asset_text(f.name, f.description, values))
            print(f"{f.label}: noise seed {info['seed']}")

    failed = 0
    baseline_text = read_text(BASELINE_PATH)
    checks, _ = baseline.check(baseline_text)
    checks.report(sys.stdout)
    failed += checks.failed

    red = read_asset(RED_PATH)
    all_checks = [ksf.check(red)]
    all_checks[0].check(red["name"] == ksf.NAME and red["description"] == ksf.DESCRIPTION,
                        "name and description")
    cf = {}
    for f in filters.FILTERS:
        doc = read_asset(ASSET_DIR / f"{f.key}.json")
        c = f.check(doc)
        c.check(doc["name"] == f.name and doc["description"] == f.description,
                "name and description")
        all_checks.append(c)
        cf[f.key] = doc["intensities"]
    samples = [s["relative_intensity"] for s in json.loads(baseline_text)["samples"]]
    all_checks.append(design.check(samples, red["intensities"], cf["cf_r"], cf["cf_g"], cf["cf_b"]))
    for c in all_checks:
        c.report(sys.stdout)
        failed += c.failed

    if failed:
        print(f"\n{failed} landmark(s) MISSED", file=sys.stderr)
        return 1
    print("\nall landmarks met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
