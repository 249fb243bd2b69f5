#!/usr/bin/env bash
# Builds the benchmarks (benchmarks/ and each library's bench/) and prints their figures: the
# median time of every benchmark and of the whole `lumora --json '{}'` process (hyperfine), and
# the instructions that process executes (callgrind).
#
#   tools/bench.sh                   the figures of the working tree
#   tools/bench.sh --baseline REV    also builds git revision REV the same way, checks that both
#                                    builds give the same answers byte for byte, then runs both
#                                    in turns and prints both medians and their ratio
#   --rounds N                       turns per benchmark executable (default 3)
#
# Builds RelWithDebInfo, as tools/test.sh does, in build-bench/ (and build-bench-baseline/);
# BENCH_BUILD changes that folder name.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
baseline=""
rounds=3
while [ $# -gt 0 ]; do
  case $1 in
    --baseline) baseline=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: $0 [--baseline REV] [--rounds N]" >&2; exit 2 ;;
  esac
done
bash tools/setup.sh
current_build=${BENCH_BUILD:-build-bench}
baseline_build=$current_build-baseline

benches=(lumora_bench spectrum_io_predict_bench spectrum_synthesizer_bench
         spectrum_colorimeter_bench spectrum_checker_bench)

build() {  # source folder, build folder
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCHMARKS=ON \
    -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_GUI=OFF >/dev/null
  cmake --build "$2" -j "$(nproc)" --target lumora "${benches[@]}" >/dev/null
}

# Path of an executable inside a build folder.
exe_in() { find "$1" -type f -perm -u+x -name "$2" | head -n 1; }

build "$root" "$current_build"
builds=("$current_build")
if [ -n "$baseline" ]; then
  rev=$(git rev-parse --short "$baseline")
  # A fresh copy of the revision only when it changed, so that its build stays incremental.
  if [ "$(cat "$baseline_build/src/.revision" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$baseline_build/src"
    mkdir -p "$baseline_build/src"
    git archive "$rev" | tar -x -C "$baseline_build/src"
    echo "$rev" >"$baseline_build/src/.revision"
  fi
  # The baseline gets today's benchmark sources, so both builds time the same operations.
  mkdir -p "$baseline_build/src/benchmarks"
  for file in benchmarks/*; do
    cmp -s "$file" "$baseline_build/src/$file" || cp "$file" "$baseline_build/src/$file"
  done
  build "$baseline_build/src" "$baseline_build/build"
  builds=("$baseline_build/build" "$current_build")
fi
tag_of() { [ "$1" = "$current_build" ] && echo current || echo baseline; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
exe_in "$current_build" lumora >"$out/current.txt"

# With a baseline, first show that both builds answer alike, byte for byte.
if [ -n "$baseline" ]; then
  bash tools/compare_answers.sh "$(exe_in "$baseline_build/build" lumora)" \
    "$(exe_in "$current_build" lumora)" "$baseline"
fi

for bench in "${benches[@]}"; do
  for ((round = 1; round <= rounds; round++)); do
    for b in "${builds[@]}"; do
      exe=$(exe_in "$b" "$bench")
      [ -n "$exe" ] || continue
      "$exe" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
        --benchmark_out="$out/$(tag_of "$b").$bench.$round.json" --benchmark_out_format=json \
        >/dev/null 2>>"$out/log" || { cat "$out/log"; exit 1; }
    done
  done
done

# The whole process, in turns as well: each round times both builds, in alternating order.
commands=()
for b in "${builds[@]}"; do commands+=("$(exe_in "$b" lumora) --json {}"); done
for ((round = 1; round <= rounds; round++)); do
  order=("${commands[@]}")
  if [ $((round % 2)) -eq 0 ] && [ ${#commands[@]} -eq 2 ]; then
    order=("${commands[1]}" "${commands[0]}")
  fi
  hyperfine -N --warmup 10 --runs 100 --style none --export-json "$out/hyperfine.$round.json" \
    "${order[@]}" >/dev/null 2>>"$out/log" || { cat "$out/log"; exit 1; }
done

# Instructions the whole process executes (valgrind's callgrind): exact, where the wall clock of
# a 10 ms process mostly measures the kernel, the loader and the neighbours on a shared machine.
for b in "${builds[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$(exe_in "$b" lumora)" --json '{}' \
    2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' >"$out/instructions.$(tag_of "$b")"
done

python3 tools/bench_report.py "$out" ${baseline:+"$rev"}
