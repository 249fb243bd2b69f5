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


def current_prefix(folder):
    """The path of the current build's executable, as bench.sh wrote it into current.txt."""
    with open(os.path.join(folder, "current.txt"), encoding="utf-8") as f:
        return f.read().strip()


def main():
    folder = sys.argv[1]
    revision = sys.argv[2] if len(sys.argv) > 2 else None
    found = samples(folder)
    names = list(dict.fromkeys(name for _, name in found))
    # Whole-process runs: wall-clock times and the mean user CPU time of each round, per build.
    process_times = {}
    process_user = {}
    for path in sorted(glob.glob(os.path.join(folder, "hyperfine.*.json"))):
        with open(path, encoding="utf-8") as f:
            for result in json.load(f)["results"]:
                tag = "current" if result["command"].startswith(current_prefix(folder)) else \
                    "baseline"
                process_times.setdefault(tag, []).extend(result["times"])
                process_user.setdefault(tag, []).append(result["user"])
    process_name = "lumora --json '{}' (whole process, hyperfine)"

    def process_ms(tag):
        return statistics.median(process_times[tag]) * 1e3

    def user_ms(tag):
        return statistics.median(process_user[tag]) * 1e3

    def instructions(tag):
        with open(os.path.join(folder, "instructions." + tag), encoding="utf-8") as f:
            return int(f.read())

    instructions_name = "lumora --json '{}' instructions (callgrind)"

    if revision is None:
        print(f"{'benchmark':<52} {'median':>12}")
        for name in names:
            times = found[("current", name)]
            print(f"{name:<52} {statistics.median(times):>9.2f} us")
        print(f"{process_name:<52} {process_ms('current'):>9.2f} ms")
        print(f"{'  of it user CPU time (mean per round, median)':<52} {user_ms('current'):>9.2f} ms")
        print(f"{instructions_name:<52} {instructions('current') / 1e6:>10.2f} M")
        return

    print(f"baseline: {revision}; current: the working tree; ratio = baseline / current")
    print(f"{'benchmark':<52} {'baseline':>12} {'current':>12} {'ratio':>7}")
    for name in names:
        if ("baseline", name) not in found or ("current", name) not in found:
            continue
        before = statistics.median(found[("baseline", name)])
        after = statistics.median(found[("current", name)])
        print(f"{name:<52} {before:>9.2f} us {after:>9.2f} us {before / after:>6.2f}x")
    for name, value in ((process_name, process_ms),
                        ("  of it user CPU time (mean per round, median)", user_ms)):
        before = value("baseline")
        after = value("current")
        print(f"{name:<52} {before:>9.2f} ms {after:>9.2f} ms {before / after:>6.2f}x")
    before = instructions("baseline")
    after = instructions("current")
    print(f"{instructions_name:<52} {before / 1e6:>10.2f} M {after / 1e6:>10.2f} M"
          f" {before / after:>6.2f}x")


if __name__ == "__main__":
    main()
