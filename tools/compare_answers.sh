#!/usr/bin/env bash
# Sends the same 151 requests to two lumora executables and stops at the first answer or exit
# status that differs, byte for byte: the example requests and a sweep over peaks, currents,
# modes and tolerances (successes and error documents alike). With REV, the example requests are
# those of that git revision (the one BEFORE_EXE was built from, so neither side meets a request
# key it does not know).
#   tools/compare_answers.sh BEFORE_EXE AFTER_EXE [REV]
set -euo pipefail
cd "$(dirname "$0")/.."
before_exe=$1
after_exe=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/requests"
if [ -n "${3:-}" ]; then
  git archive "$3" examples | tar -x -C "$out"
  cp "$out"/examples/*.request.json "$out/requests/"
else
  cp examples/*.request.json "$out/requests/"
fi
for blue in 440 452.5 460 475; do
  for green in 500 530 541; do
    for ma in 0.5 1 20 350; do
      design="\"blue_peak_nm\": $blue, \"green_peak_nm\": $green, \"current_ma\": $ma"
      echo "{$design}" >"$out/requests/auto_${blue}_${green}_$ma.json"
      echo "{$design, \"mode\": {\"manual\": [1, 0.5, 2]}, \"target\": {\"tolerance\": 0}}" \
        >"$out/requests/manual_${blue}_${green}_$ma.json"
      echo "{$design, \"target\": {\"x\": 0.28, \"y\": 0.29, \"tolerance\": 0}}" \
        >"$out/requests/polish_${blue}_${green}_$ma.json"
    done
  done
done
count=0
successes=0
for request in "$out"/requests/*.json; do
  status_before=0
  status_after=0
  "$before_exe" --json --input "$request" --output "$out/before.json" || status_before=$?
  "$after_exe" --json --input "$request" --output "$out/after.json" || status_after=$?
  if [ "$status_before" != "$status_after" ] || ! cmp -s "$out/before.json" "$out/after.json"; then
    echo "DIFFERENT ANSWER to $(basename "$request")"
    exit 1
  fi
  count=$((count + 1))
  if [ "$status_after" -eq 0 ]; then successes=$((successes + 1)); fi
done
echo "both builds answer all $count requests ($successes reports, $((count - successes)) error" \
  "documents) identically, byte for byte, with the same exit status"
