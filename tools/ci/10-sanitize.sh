#!/usr/bin/env bash
# The whole CTest suite built with AddressSanitizer + UndefinedBehaviorSanitizer, then the window's
# background-computation tests built with ThreadSanitizer. Each in its own build folder; optimised
# at -O1 with assertions on, so the sanitizers see what a debug build would and still run quickly;
# with line tables only (-g1): a report still names function, file and line, and the builds take
# less time than with full debug information.
# ASAN_BUILD and TSAN_BUILD name the build folders (build-asan, build-tsan).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh
jobs=$(nproc)
asan=${ASAN_BUILD:-build-asan}
tsan=${TSAN_BUILD:-build-tsan}
flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# halt_on_error: the first report fails the test that made it.
export ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "--- AddressSanitizer + UndefinedBehaviorSanitizer: every test"
cmake -S . -B "$asan" "${flags[@]}" -DLUMORA_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$jobs"
# One more try for a failed test, as tools/test.sh gives: the window tests drive a real X server.
ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2

echo "--- ThreadSanitizer: runs on several threads at once, the explorations, the window's worker"
cmake -S . -B "$tsan" "${flags[@]}" -DLUMORA_SANITIZE_THREAD=ON -DLUMORA_BUILD_BENCHMARKS=OFF \
  >/dev/null
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --build "$tsan" -j "$jobs" --target spectrum_lumora_tests
# On its own in the process, so that its threads also race to the first use of the built-in data.
"$tsan/spectrum_lumora/spectrum_lumora_tests" --gtest_brief=1 \
  --gtest_filter='Run.RunsStartedTogetherAnswerAsOneRunAlone'
# Sweeps, inverse design and the tolerance analysis run the pipeline on every thread at once.
cmake --build "$tsan" -j "$jobs" --target spectrum_explore_tests
"$tsan/spectrum_explore/spectrum_explore_tests" --gtest_brief=1
targets=$(cmake --build "$tsan" --target help)
if ! grep -q ' lumora_app_tests$' <<<"$targets"; then
  echo "the window is not part of this build (LUMORA_BUILD_GUI): no worker tests to run"
  exit 0
fi
cmake --build "$tsan" -j "$jobs" --target lumora_app_tests
tests_exe=$(realpath "$tsan/lumora/lumora_app_tests")
(cd lumora/tests && "$tests_exe" --gtest_brief=1)
