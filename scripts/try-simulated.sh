#!/usr/bin/env bash
# Builds Tarnwell Connect (Release) and starts it against three simulated units, one per
# family (bda, tk2Sv2, mx2), which the vserial library shows as serial ports. The simulated
# units stop when the program ends.
#
# While it runs, a unit takes fault commands through its command file, for example:
#   echo unplug > /tmp/tarnwell-vserial/bda.cmd
# (see tools/README.md for the commands; each unit's replies go to <family>.log beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-settings.sh

./scripts/install-deps.sh
compiler_launcher
cmake --preset release "${launcher[@]}"
cmake --build --preset release --target tarnwell-connect tarnwell-unitsim vserial

export TW_VSERIAL_DIR="${TW_VSERIAL_DIR:-/tmp/tarnwell-vserial}"
mkdir -p "$TW_VSERIAL_DIR"
families=(bda tk2Sv2 mx2)

pids=()
stop_units() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  for family in "${families[@]}"; do
    rm -f "$TW_VSERIAL_DIR/$family.cmd"
  done
}
trap stop_units EXIT

for family in "${families[@]}"; do
  commands="$TW_VSERIAL_DIR/$family.cmd"
  rm -f "$commands"
  mkfifo "$commands"
  # Opened for reading and writing, the command file never reaches its end between commands.
  build-release/tools/unitsim/tarnwell-unitsim --family "$family" --socket "$TW_VSERIAL_DIR/$family.sock" \
    <>"$commands" >"$TW_VSERIAL_DIR/$family.log" 2>&1 &
  pids+=("$!")
done

# The ports exist once every unit listens.
for _ in $(seq 50); do
  ready=1
  for family in "${families[@]}"; do
    [ -S "$TW_VSERIAL_DIR/$family.sock" ] || ready=0
  done
  [ "$ready" = 1 ] && break
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "The simulated units did not start; see $TW_VSERIAL_DIR/*.log" >&2
  exit 1
fi

echo "Simulated units: ${families[*]} in $TW_VSERIAL_DIR"
LIBSERIALPORT_PATH="$PWD/build-release/tools/vserial/libvserial.so" ./build-release/src/tarnwell-connect
