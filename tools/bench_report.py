#!/usr/bin/env python3
"""Prints the medians of a tools/bench.sh run: every benchmark repetition of every round of a build
is one sample of its CPU time (the machine may be shared, and each benchmark runs on one thread);
the whole process is timed by the wall clock. With a baseline: the baseline's median, the current
one and baseline / current.

Usage: bench_report.py FOLDER [BASELINE_REVISION]"""

import glob
import json
import os
import statistics
import sys

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def samples(folder):
    """{(tag, benchmark name): [times in microseconds]}, in the order first met."""
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.*.*.json"))):
        tag = os.path.basename(path).split(".")[0]
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        for entry in report["benchmarks"]:
            if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
                continue
            name = entry["run_name"]
            found.setdefault((tag, name), []).append(
                entry["cpu_time"] * UNIT_TO_US[entry["time_unit"]])
    return found


def main():
    folder = sys.argv[1]
    revision = sys.argv[2] if len(sys.argv) > 2 else None
    found = samples(folder)
    names = list(dict.fromkeys(name for _, name in found))
    with open(os.path.join(folder, "hyperfine.json"), encoding="utf-8") as f:
        processes = json.load(f)["results"]
    process_name = "lumora --json '{}' (whole process, hyperfine)"

    if revision is None:
        print(f"{'benchmark':<52} {'median':>12}")
        for name in names:
            times = found[("current", name)]
            print(f"{name:<52} {statistics.median(times):>9.2f} us")
        print(f"{process_name:<52} {processes[0]['median'] * 1e3:>9.2f} ms")
        return

    print(f"baseline: {revision}; current: the working tree; ratio = baseline / current")
    print(f"{'benchmark':<52} {'baseline':>12} {'current':>12} {'ratio':>7}")
    for name in names:
        if ("baseline", name) not in found or ("current", name) not in found:
            continue
        before = statistics.median(found[("baseline", name)])
        after = statistics.median(found[("current", name)])
        print(f"{name:<52} {before:>9.2f} us {after:>9.2f} us {before / after:>6.2f}x")
    before = processes[0]["median"] * 1e3
    after = processes[1]["median"] * 1e3
    print(f"{process_name:<52} {before:>9.2f} ms {after:>9.2f} ms {before / after:>6.2f}x")


if __name__ == "__main__":
    main()
