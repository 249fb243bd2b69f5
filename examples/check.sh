#!/usr/bin/env bash
# Runs every example through the programs and compares each answer byte for byte with the stored
# one beside it. With --update, rewrites the stored answers instead.
#   NAME.request.json    lumora --json               NAME.report.json (exit 0 when "ok", else 1)
#   NAME.sweep.json      lumora sweep (CSV)          NAME.sweep.csv
#   NAME.tolerance.json  lumora tolerance (JSON)     NAME.tolerance.report.json
#   NAME.batch.csv       lumora-batch (CSV report)   NAME.batch.report.csv
#                        (with NAME.limits.json beside it: --limits, exit 1 when a row fails;
#                        with NAME.batch.options: its options, one line, before the table)
#   explore/COMMAND.json lumora COMMAND              explore/sweep.csv, explore/COMMAND.answer.json
# Usage: check.sh PATH/TO/lumora [PATH/TO/lumora-batch] [--update]
# lumora-batch defaults to the one beside lumora.
set -u
exe=$(realpath "$1")
batch_exe=$(dirname "$exe")/lumora-batch
update=
for argument in "${@:2}"; do
  if [ "$argument" = --update ]; then update=1; else batch_exe=$(realpath "$argument"); fi
done
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
count=0

# check ANSWER EXPECTED_STATUS COMMAND...: runs the command, which writes $out/ANSWER, and
# compares it and the exit status with the stored ANSWER.
check() {
  local answer=$1 expected=$2
  shift 2
  count=$((count + 1))
  "$@"
  local status=$?
  if [ -n "$update" ]; then
    cp "$out/$answer" "$answer"
    echo "updated $answer (exit $status)"
  elif ! cmp -s "$out/$answer" "$answer"; then
    echo "FAIL $answer: the answer differs from the stored one"
    diff <(head -c 2000 "$answer") <(head -c 2000 "$out/$answer") | head -20
    failed=$((failed + 1))
  elif [ "$status" -ne "$expected" ]; then
    echo "FAIL $answer: exit status $status, expected $expected"
    failed=$((failed + 1))
  fi
}

for request in *.request.json; do
  answer=${request%.request.json}.report.json
  # A stored report says success, so the answer must exit 0; an error document exits 1.
  expected=1
  grep -q '^  "ok": true,$' "$answer" 2>/dev/null && expected=0
  check "$answer" "$expected" "$exe" --json --input "$request" --output "$out/$answer"
done
for request in *.sweep.json; do
  answer=${request%.json}.csv
  check "$answer" 0 "$exe" sweep --threads 2 --input "$request" --output "$out/$answer"
done
for request in *.tolerance.json; do
  answer=${request%.json}.report.json
  check "$answer" 0 "$exe" tolerance --threads 2 --input "$request" --output "$out/$answer"
done
for table in *.batch.csv; do
  answer=${table%.csv}.report.csv
  limits=${table%.batch.csv}.limits.json
  options=()
  [ -f "${table%.csv}.options" ] && read -r -a options < "${table%.csv}.options"
  if [ "${#options[@]}" -gt 0 ]; then
    check "$answer" 0 "$batch_exe" "${options[@]}" "$table" --output "$out/$answer"
  elif [ -f "$limits" ]; then
    expected=0
    grep -q ',fail,' "$answer" 2>/dev/null && expected=1
    check "$answer" "$expected" "$batch_exe" "$table" --limits "$limits" --output "$out/$answer"
  else
    check "$answer" 0 "$batch_exe" "$table" --output "$out/$answer"
  fi
done
# The documents of README's design exploration, each with its command's answer beside it:
# explore/sweep.json -> explore/sweep.csv, design and tolerance -> explore/NAME.answer.json.
mkdir -p "$out/explore"
for request in explore/*.json; do
  case $request in *.answer.json) continue ;; esac
  command=$(basename "$request" .json)
  answer=explore/$command.answer.json
  [ "$command" = sweep ] && answer=explore/sweep.csv
  check "$answer" 0 "$exe" "$command" --threads 2 --input "$request" --output "$out/$answer"
done
[ -n "$update" ] && exit 0
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
