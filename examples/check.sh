#!/usr/bin/env bash
# Runs every examples/*.request.json through `lumora --json` and compares the answer byte for byte
# with the stored *.report.json beside it. With --update, rewrites the stored reports instead.
# Usage: check.sh PATH/TO/lumora [--update]
set -u
exe=$(realpath "$1")
update=${2:-}
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
count=0
for request in *.request.json; do
  name=${request%.request.json}
  count=$((count + 1))
  "$exe" --json --input "$request" --output "$out/$name.json"
  status=$?
  if [ -n "$update" ]; then
    cp "$out/$name.json" "$name.report.json"
    echo "updated $name (exit $status)"
  elif ! cmp -s "$out/$name.json" "$name.report.json"; then
    echo "FAIL $name: the answer differs from $name.report.json"
    diff <(head -c 2000 "$name.report.json") <(head -c 2000 "$out/$name.json") | head -20
    failed=$((failed + 1))
  else
    # A stored report says success, so the answer must exit 0; an error document exits 1.
    expected=1
    grep -q '^  "ok": true,$' "$name.report.json" && expected=0
    if [ "$status" -ne "$expected" ]; then
      echo "FAIL $name: exit status $status, expected $expected"
      failed=$((failed + 1))
    fi
  fi
done
[ -n "$update" ] && exit 0
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
