#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests, the command line against the examples and
# the real window under Xvfb (CTest), then each further stage in tools/ci/ (sanitizers, fuzzing,
# the Windows build), in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
for stage in tools/ci/*.sh; do
  [ -e "$stage" ] || continue
  echo "=== $stage"
  bash "$stage"
done
