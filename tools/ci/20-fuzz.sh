#!/usr/bin/env bash
# A short libFuzzer run of every fuzz target (fuzz/) under AddressSanitizer + UndefinedBehavior-
# Sanitizer, each from the seed corpus, then the hostile requests that must come back as the error
# document: a 60 MB request and a request with a NUL byte, through the real executable.
# FUZZ_SECONDS sets the time per target (default 15); FUZZ_BUILD the build folder (build-fuzz);
# LUMORA_EXE the executable to send the requests to (build/lumora/lumora, built when missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh
root=$PWD
seconds=${FUZZ_SECONDS:-15}
build=${FUZZ_BUILD:-build-fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Line tables only (-g1): a fault's stack still names function, file and line.
CXX=clang++-16 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DLUMORA_BUILD_TESTS=OFF \
  -DLUMORA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# Seeds: the hand-written ones, the example requests, the built-in documents and what the program
# itself writes (a spectrum document, the checker's input).
bash fuzz/seed.sh "$build" "$work/seeds"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in run_json asset_parse baseline document judge_text spectral_file \
    batch_table workbook workbook_xml explore_document; do
  echo "--- fuzz $target for ${seconds} s"
  mkdir -p "$work/corpus/$target" "$work/crashes/$target"
  if ! "$build/fuzz/${target}_fuzz" "$work/corpus/$target" "$work/seeds/$target" \
      -dict=fuzz/json.dict -max_total_time="$seconds" -rss_limit_mb=4096 \
      -timeout=20 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$work/crashes/$target/" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for input in "$work/crashes/$target"/*; do
      [ -e "$input" ] && { echo "input $input:"; head -c 400 "$input" | od -c | head -n 20; }
    done
    echo "fuzz target $target failed"
    exit 1
  fi
  awk -v target="$target" '/^stat::number_of_executed_units/ { runs = $2 }
    /^stat::peak_rss_mb/ { rss = $2 }
    END { print target ": " runs " inputs, no fault, peak RSS " rss " MB" }' "$work/$target.log"
done

echo "--- hostile requests through lumora --json"
exe=${LUMORA_EXE:-$root/build/lumora/lumora}
if [ ! -x "$exe" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target lumora
fi
# name, start of the expected error message, then the arguments after --json. The answer must be
# the compact error document, in valid UTF-8, with exit status 1.
expect_error() {
  local name=$1 message=$2 status=0
  shift 2
  timeout 600 "$exe" --json "$@" --output "$work/answer.json" || status=$?
  if [ "$status" -ne 1 ] ||
      ! grep -q "^{\"api_version\":\"1.0\",\"error\":\"$message" "$work/answer.json" ||
      ! iconv -f UTF-8 -t UTF-8 "$work/answer.json" >/dev/null; then
    echo "FAIL $name: exit status $status, answer:"
    head -c 400 "$work/answer.json"
    exit 1
  fi
  echo "ok $name: $(head -c 160 "$work/answer.json")"
}
# 60 MB, just under the 64 MB limit of a request: a red replacement of 12 million numbers, one
# per line. The JSON reader stops at 2 500 000 values (lumora/tests/hostile_inputs.sh sends longer
# inputs, pipes and devices).
{
  printf '{"overrides": {"red": [\n'
  (yes '7.5,' || true) | head -n 12000000
  printf '0]}}'
} >"$work/huge.json"
expect_error "60 MB request" "输入 JSON 解析失败: too many values: more than 2500000" \
  --input "$work/huge.json"
rm "$work/huge.json"
head -c 100000 /dev/zero | tr '\0' '[' >"$work/deep.json"
expect_error "100 000 brackets" "输入 JSON 解析失败: recursion limit exceeded" --input "$work/deep.json"
expect_error "1e999" "输入 JSON 解析失败: number overflow parsing '1e999'" '{"current_ma": 1e999}'
expect_error "1e-999" "光谱生成失败: 电流 0 mA 超出合法范围" '{"current_ma": 1e-999}'
expect_error "invalid UTF-8 in an argument" "输入 JSON 解析失败: " "$(printf '{"a": \xff}')"
printf '{"comment": "a\0b"}' >"$work/nul.json"
expect_error "NUL byte inside a string" "输入 JSON 解析失败: " --input "$work/nul.json"
printf '{}\0{"mode": "manual"}' >"$work/nul_after.json"
expect_error "NUL byte after the request" "输入 JSON 解析失败: " --input "$work/nul_after.json"
