#!/usr/bin/env bash
# Builds Lumora and starts it; arguments go to the program (e.g. --json '{}').
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target lumora -j "$(nproc)"
exec ./build/lumora/lumora "$@"
