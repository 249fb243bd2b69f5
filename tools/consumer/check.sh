#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, builds tools/consumer against it with
# find_package(Lumora), and checks that the consumer answers the default request exactly as the
# lumora command does. Usage: check.sh BUILD_DIR LUMORA_EXE CXX_COMPILER
set -euo pipefail
build=$1 lumora=$2 cxx=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/lumora"
test -f "$work/prefix/lib/cmake/Lumora/LumoraConfig.cmake"
cmake -S "$here" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/consumer" '{}' > "$work/consumer.json"
"$lumora" --json '{}' > "$work/lumora.json"
cmp "$work/consumer.json" "$work/lumora.json"
"$work/prefix/bin/lumora" --json '{"mode": {"manual": [1, 1, 1]}}' > "$work/installed.json"
"$lumora" --json '{"mode": {"manual": [1, 1, 1]}}' | cmp - "$work/installed.json"
echo "consumer project and installed lumora agree with the build"
