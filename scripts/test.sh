#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and runs every check, printing what each
# stage took: the test suite (with the fault matrix and the GUI smoke tests), the suite under the
# address and undefined-behaviour sanitizers (all but the GUI smoke tests, whose QML and presenter
# paths the screen page tests already run there), the serial reader under the thread sanitizer,
# the Debian package with lintian, a 2-minute soak, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

times=()
run_start=$SECONDS
# stage "<name>" <command...>: runs one stage and records its time.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  local took=$((SECONDS - start))
  times+=("$(printf '%4d:%02d  %s' $((took / 60)) $((took % 60)) "$name")")
  echo "== $name: ${took} s"
}

deps() { ./scripts/install-deps.sh --tests; }

build_test() {
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}"
  cmake --build build-test -j"$jobs"
}
# The QML as the build's module holds it, beside the module's generated type descriptions, so that
# qmllint sees our C++ types; .qmllint.ini at the top says which warnings count.
qml_lint() { (cd build-test/src/TarnwellConnect && /usr/lib/qt6/bin/qmllint -I .. ./*.qml); }
test_all() { (cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"); }

build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON "${launcher[@]}"
  cmake --build build-asan -j"$jobs"
}
test_asan() {
  (cd build-asan && \
    ASAN_OPTIONS="fast_unwind_on_malloc=0:detect_leaks=1" \
    LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" -E '^test_gui_')
}

tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_TSAN=ON "${launcher[@]}"
  cmake --build build-tsan -j"$jobs" --target test_serial_e2e test_vserial
  # die_after_fork=0: the tests start simulated units as child processes.
  TSAN_OPTIONS="halt_on_error=1:die_after_fork=0" build-tsan/tests/e2e/test_serial_e2e
  TSAN_OPTIONS="halt_on_error=1:die_after_fork=0" build-tsan/tests/tools/test_vserial readerAndWriterThreadsShareAPort
}

package() {
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF "${launcher[@]}"
  cmake --build build-package -j"$jobs" --target tarnwell-connect tw_package_docs
  (cd build-package && cpack -G DEB)
  local deb
  deb=$(ls build-package/tarnwell-connect_*_amd64.deb)
  local contents
  contents=$(dpkg-deb --contents "$deb")
  echo "$contents"
  for path in ./usr/bin/tarnwell-connect ./usr/share/applications/tarnwell-connect.desktop \
              ./usr/share/icons/hicolor/scalable/apps/tarnwell-connect.svg \
              ./usr/share/metainfo/com.tarnwell.connect.metainfo.xml; do
    grep -q " $path\$" <<< "$contents" || { echo "$path missing from $deb"; return 1; }
  done
  # Errors fail the run; warnings are shown.
  lintian --fail-on error "$deb"
  build-package/src/tarnwell-connect --version
}

soak() { tools/soak.sh 2; }

fuzz() { fuzz/run-short.sh; }

stage "Install dependencies" deps
stage "Build (Debug)" build_test
stage "QML lint" qml_lint
stage "Test suite" test_all
stage "Build with address and undefined-behaviour sanitizers" build_asan
stage "Test suite under the sanitizers" test_asan
stage "Serial reader and vserial under the thread sanitizer" tsan
stage "Debian package and lintian" package
stage "Soak, 2 minutes" soak
if [ -x fuzz/run-short.sh ]; then
  stage "Fuzz targets, short run" fuzz
fi

echo "== Stage times (min:s)"
printf '%s\n' "${times[@]}"
total=$((SECONDS - run_start))
printf '%4d:%02d  total\n' $((total / 60)) $((total % 60))
echo "All checks passed."
