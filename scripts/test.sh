#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and runs every check, printing what each
# stage took: the test suite in an optimised build with debug information (the fault matrix and
# the GUI smoke test included, offscreen and again for its screenshots in a real window under
# Xvfb; the optimiser raises warnings a Debug build does not), the suite
# under the address and undefined-behaviour sanitizers (all but the GUI smoke tests, whose QML and
# presenter paths the screen page tests already run there), the serial reader under the thread
# sanitizer, the Debian package with lintian, a 2-minute soak, and a short run of each fuzz target.
# Each build is one of the presets in CMakePresets.json.
#
# The tests spend much of their time waiting on simulated units, processes and windows, and
# pass on a busy machine; so the next build runs beside each test stage, at the lowest priority,
# where it takes only the time the tests leave free. Each stage's time is its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache caches a file compiled with the precompiled header only when told that its macros and
# time stamps may be taken as they are.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
jobs=$(nproc)
# configure_and_build PRESET: configures and builds one preset, through ccache where it is installed
# (looked up here, after the install stage, so the first run on a new machine fills the cache).
configure_and_build() {
  local launcher=()
  if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake --preset "$1" "${launcher[@]}"
  cmake --build --preset "$1" -j"$jobs"
}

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

# beside "<name>" <command...>: starts a stage in the background at the lowest priority; its
# output goes to a log, shown when it fails. joined: waits for it and records its time.
beside_name=""
beside_pid=0
beside_log=""
beside() {
  beside_name=$1
  shift
  beside_log=$(mktemp)
  echo "== $beside_name (beside the next stage; its output is shown if it fails)"
  (
    start=$SECONDS
    status=0
    renice -n 19 -p "$BASHPID" > /dev/null
    "$@" > "$beside_log" 2>&1 || status=$?
    echo "$((SECONDS - start))" >> "$beside_log.took"
    exit "$status"
  ) &
  beside_pid=$!
}
# A failing stage ends the run: the stage beside it is stopped with everything it started.
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2> /dev/null || true
}
trap '[ "$beside_pid" -eq 0 ] || kill_tree "$beside_pid"' EXIT
joined() {
  local status=0
  wait "$beside_pid" || status=$?
  local took
  took=$(cat "$beside_log.took")
  if [ "$status" -ne 0 ]; then
    cat "$beside_log"
    echo "== $beside_name: failed"
    exit "$status"
  fi
  tail -n 3 "$beside_log"
  rm -f "$beside_log" "$beside_log.took"
  beside_pid=0
  times+=("$(printf '%4d:%02d  %s (beside)' $((took / 60)) $((took % 60)) "$beside_name")")
  echo "== $beside_name: ${took} s"
}

deps() { ./scripts/install-deps.sh --tests; }

build_main() { configure_and_build relwithdebinfo; }
test_all() { ctest --preset relwithdebinfo -j"$jobs"; }
# The QML as the build's module holds it, beside the module's generated type descriptions, so that
# qmllint sees our C++ types; .qmllint.ini at the top says which warnings count.
qml_lint() { (cd build-relwithdebinfo/src/TarnwellConnect && /usr/lib/qt6/bin/qmllint -I .. ./*.qml); }

# The C++ as .clang-format lays it out; a file that differs is named with its first difference.
code_format() { git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; }

build_asan() { configure_and_build asan; }
test_asan() { ctest --preset asan -j"$jobs"; }

# The thread sanitizer's preset runs the serial reader end to end and vserial's reader and writer
# threads, with die_after_fork=0 as the tests start simulated units as child processes.
build_tsan() { configure_and_build tsan; }
test_tsan() { ctest --preset tsan -j"$jobs"; }
build_fuzz() { configure_and_build fuzz; }

# The package is made from the optimised build the suite ran (-O2 with debug information, which
# cpack strips, as distributions build and strip their own packages), not from a build of its own.
package() {
  rm -f build-relwithdebinfo/tarnwell-connect_*_amd64.deb
  (cd build-relwithdebinfo && cpack -G DEB)
  local deb
  deb=$(ls build-relwithdebinfo/tarnwell-connect_*_amd64.deb)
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
  build-relwithdebinfo/src/tarnwell-connect --version
}

soak() { tools/soak.sh 2; }

fuzz() { fuzz/run-short.sh; }

stage "Install dependencies" deps
stage "Build (RelWithDebInfo)" build_main
stage "QML lint" qml_lint
stage "C++ layout" code_format
beside "Build with address and undefined-behaviour sanitizers" build_asan
stage "Test suite" test_all
joined
beside "Build under the thread sanitizer" build_tsan
stage "Test suite under the sanitizers" test_asan
joined
beside "Build the fuzz targets" build_fuzz
stage "Serial reader, vserial and tarnwell-cli's units under the thread sanitizer" test_tsan
stage "Debian package and lintian" package
stage "Soak, 2 minutes" soak
joined
if [ -x fuzz/run-short.sh ]; then
  stage "Fuzz targets, short run" fuzz
fi

echo "== Stage times (min:s)"
printf '%s\n' "${times[@]}"
total=$((SECONDS - run_start))
printf '%4d:%02d  total\n' $((total / 60)) $((total % 60))
echo "All checks passed."
