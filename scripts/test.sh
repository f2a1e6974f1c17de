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
# The tests spend most of their time waiting on simulated units, processes and windows, and pass
# on a busy machine; so they run several to a core, and the later builds (sanitizers, thread
# sanitizer, fuzz targets) run one after the other beside the test stages, at the lowest
# priority, where they take only the time the tests leave free. Each test stage waits only for
# the build it runs. The soak and the fuzz run, which run for a set time, run beside the stages
# after them. Each stage's time is its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-settings.sh
jobs=$(nproc)
# configure_and_build PRESET: configures and builds one preset, through ccache where it is installed
# (looked up here, after the install stage, so the first run on a new machine fills the cache).
configure_and_build() {
  local launcher
  compiler_launcher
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

# The builds beside the tests: run in the background one after the other, each at the lowest
# priority, its output in a log that is shown if it fails. await_build NAME waits for one of them
# and records its time.
builds_dir=$(mktemp -d)
builds_pid=0
builds_beside() {
  echo "== Builds beside the tests, in turn: $* (their output is shown if one fails)"
  (
    renice -n 19 -p "$BASHPID" > /dev/null
    for name in "$@"; do
      start=$SECONDS
      if "build_$name" > "$builds_dir/$name.log" 2>&1; then
        echo "$((SECONDS - start))" > "$builds_dir/$name.took"
      else
        touch "$builds_dir/$name.failed"
        exit 1
      fi
    done
  ) &
  builds_pid=$!
}
# A failing stage ends the run: the builds and the soak beside it are stopped with everything they
# started.
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2> /dev/null || true
}
stop_beside() {
  [ "$builds_pid" -eq 0 ] || kill_tree "$builds_pid"
  for pid in "${beside_pids[@]}"; do kill_tree "$pid"; done
  rm -rf "$builds_dir"
}
trap stop_beside EXIT
declare -A build_titles=(
  [asan]="Build with address and undefined-behaviour sanitizers"
  [tsan]="Build under the thread sanitizer"
  [fuzz]="Build the fuzz targets")
await_build() {
  local name=$1 title=${build_titles[$1]}
  echo "== $title (beside)"
  while [ ! -e "$builds_dir/$name.took" ] && [ ! -e "$builds_dir/$name.failed" ]; do
    if ! kill -0 "$builds_pid" 2> /dev/null && [ ! -e "$builds_dir/$name.took" ]; then
      touch "$builds_dir/$name.failed"
    fi
    sleep 1
  done
  if [ -e "$builds_dir/$name.failed" ]; then
    cat "$builds_dir/$name.log"
    echo "== $title: failed"
    exit 1
  fi
  tail -n 3 "$builds_dir/$name.log"
  local took
  took=$(cat "$builds_dir/$name.took")
  times+=("$(printf '%4d:%02d  %s (beside)' $((took / 60)) $((took % 60)) "$title")")
  echo "== $title: ${took} s"
}

# Two stages run for a set time whatever the cores give them, and run beside the next stages:
# the soak (its two minutes are spent waiting on the program, as most of the tests' are) and the
# fuzz run (each target runs its 20 s; at the lowest priority it takes the time the tests leave
# free). stage_beside NAME TITLE starts the stage's function NAME; stage_joined NAME waits for it
# and records its time.
declare -A beside_pids=() beside_titles=()
stage_beside() {
  local name=$1 title=$2 nice=${3:-0}
  echo "== $title (beside the next stages; its output is shown if it fails)"
  (
    renice -n "$nice" -p "$BASHPID" > /dev/null
    start=$SECONDS
    status=0
    "$name" > "$builds_dir/$name.log" 2>&1 || status=$?
    echo "$((SECONDS - start))" > "$builds_dir/$name.ran"
    exit "$status"
  ) &
  beside_pids[$name]=$!
  beside_titles[$name]=$title
}
stage_joined() {
  local name=$1 title=${beside_titles[$1]} status=0
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  local took
  took=$(cat "$builds_dir/$name.ran")
  if [ "$status" -ne 0 ]; then
    cat "$builds_dir/$name.log"
    echo "== $title: failed"
    exit "$status"
  fi
  tail -n 3 "$builds_dir/$name.log"
  times+=("$(printf '%4d:%02d  %s (beside)' $((took / 60)) $((took % 60)) "$title")")
  echo "== $title: ${took} s"
}

deps() { ./scripts/install-deps.sh --tests; }

build_main() { configure_and_build relwithdebinfo; }
# Most tests wait on processes and windows far more than they compute: three to a core.
test_jobs=$((jobs * 3))
test_all() { ctest --preset relwithdebinfo -j"$test_jobs"; }
# The QML as the build's module holds it, beside the module's generated type descriptions, so that
# qmllint sees our C++ types; .qmllint.ini at the top says which warnings count.
qml_lint() { (cd build-relwithdebinfo/src/TarnwellConnect && /usr/lib/qt6/bin/qmllint -I .. ./*.qml); }

# The C++ as .clang-format lays it out; a file that differs is named with its first difference.
code_format() { git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; }

build_asan() { configure_and_build asan; }
test_asan() { ctest --preset asan -j"$test_jobs"; }

# The thread sanitizer's preset runs the serial reader end to end and vserial's reader and writer
# threads, with die_after_fork=0 as the tests start simulated units as child processes.
build_tsan() { configure_and_build tsan; }
test_tsan() { ctest --preset tsan -j"$test_jobs"; }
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
builds_beside asan tsan fuzz
stage "Test suite" test_all
await_build asan
stage_beside soak "Soak, 2 minutes"
stage "Test suite under the sanitizers" test_asan
await_build tsan
await_build fuzz
stage_beside fuzz "Fuzz targets, short run" 19
stage "Serial reader, vserial and tarnwell-cli's units under the thread sanitizer" test_tsan
stage "Debian package and lintian" package
stage_joined soak
stage_joined fuzz

echo "== Stage times (min:s)"
printf '%s\n' "${times[@]}"
total=$((SECONDS - run_start))
printf '%4d:%02d  total\n' $((total / 60)) $((total % 60))
echo "All checks passed."
