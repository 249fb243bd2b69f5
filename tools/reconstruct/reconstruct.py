#!/usr/bin/env python3
"""Rebuilds the five reconstructed spectra carried by the program and checks every published
landmark on the documents as written.

    python3 tools/reconstruct/reconstruct.py            # write the documents, then check them
    python3 tools/reconstruct/reconstruct.py --check    # check the committed documents only

Exits with status 1 and lists the failed landmarks when any is missed. Python 3 standard library
only; the output is deterministic (fixed noise seeds, see each module)."""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import baseline  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]
BASELINE_PATH = REPO / "spectrum_io" / "data" / "ingan_baseline_20ma.json"


def write_bytes(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    # newline="" keeps the CR LF of the baseline document and writes LF elsewhere.
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def read_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="check the committed documents only")
    args = parser.parse_args()

    if not args.check:
        values, info = baseline.build()
        write_bytes(BASELINE_PATH, baseline.document_text(values))
        print(f"baseline: noise seed {info['seed']}, shoulder {info['shoulder']!r}, "
              f"flank {info['flank']!r}")

    failed = 0
    checks, _ = baseline.check(read_text(BASELINE_PATH))
    checks.report(sys.stdout)
    failed += checks.failed

    if failed:
        print(f"\n{failed} landmark(s) MISSED", file=sys.stderr)
        return 1
    print("\nall landmarks met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
