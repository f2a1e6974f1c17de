#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and runs every check:
# the test suite, the same suite under the address and undefined-behaviour sanitizers,
# and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --tests
jobs=$(nproc)

echo "== Build and test"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs")

echo "== Build and test with address and undefined-behaviour sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON
cmake --build build-asan -j"$jobs"
(cd build-asan && \
  ASAN_OPTIONS="fast_unwind_on_malloc=0:detect_leaks=1" \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --output-on-failure -j"$jobs")

echo "== The serial reader and the vserial library under the thread sanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_TSAN=ON
cmake --build build-tsan -j"$jobs" --target test_serial_e2e test_vserial
# die_after_fork=0: the tests start simulated units as child processes.
export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0"
build-tsan/tests/e2e/test_serial_e2e
build-tsan/tests/tools/test_vserial readerAndWriterThreadsShareAPort
unset TSAN_OPTIONS

if [ -x fuzz/run-short.sh ]; then
  echo "== Fuzz targets, short run"
  fuzz/run-short.sh
fi
echo "All checks passed."
