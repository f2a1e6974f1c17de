#!/usr/bin/env bash
# Builds the fuzz targets with clang (the fuzz preset, in build-fuzz) and runs each one briefly
# from its seeds, one target per core at a time. Exits non-zero when a target crashes (the crashing input is kept under the
# build folder).
#   TW_FUZZ_SECONDS    seconds per target (default: 20)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${TW_FUZZ_SECONDS:-20}"
targets=(fuzz_slip fuzz_rup fuzz_modbus fuzz_registermap fuzz_bletag fuzz_receivechain fuzz_firmwareimage
  fuzz_fwresponse fuzz_traffic fuzz_unit fuzz_settingsfile)

cd "$root"
source scripts/ccache-settings.sh
compiler_launcher
cmake --preset fuzz "${launcher[@]}" >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

# run_target NAME: one target's short run; its log goes beside the crashing inputs.
run_target() {
  local target=$1 corpus="$build/fuzz-corpus/$1" artifacts="$build/fuzz-artifacts"
  mkdir -p "$corpus" "$artifacts"
  # New inputs go to the first folder; the seeds in the repository are only read.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$corpus" "$root/fuzz/seeds/$target" 2>"$artifacts/$target.log"
}

# The targets run side by side, one per core; each still runs its whole time.
declare -A running=()
failed=()
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  local target=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -ne 0 ]; then
    echo "== $target: failed"
    grep -E "ERROR|SUMMARY|deadly signal|Test unit written" "$build/fuzz-artifacts/$target.log" || true
    tail -n 20 "$build/fuzz-artifacts/$target.log"
    failed+=("$target")
  else
    echo "== $target (${seconds}s): $(grep -E "stat::number_of_executed_units" "$build/fuzz-artifacts/$target.log" || true)"
  fi
}
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$(nproc)" ]; do finish_one; done
  run_target "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: crash in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a crash"
