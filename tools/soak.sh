#!/usr/bin/env bash
# tools/soak.sh MINUTES: runs the program under Xvfb against a simulated unit of each family
# and a demo unit in turn, switching tabs every 2 s (tw-soakdriver), samples its resident
# memory and CPU every 10 s into soak.csv and draws soak.png (the program's debug output goes to
# SOAK_DEBUG_LOG, by default nowhere). Fails when resident memory grows
# by more than SOAK_LIMIT_MB (default 8) after the first minute (medians of three samples at each end).
#   BUILD_DIR   the build with the tests (default build-relwithdebinfo, the relwithdebinfo preset)
#   SOAK_TAB_SECONDS, SOAK_SWITCHES  seconds on each tab (default 2) and tab switches before the
#               next unit (default 6): about 16 s a unit, so the first minute has shown every
#               unit once and filled the program's caches before growth is judged
#   SOAK_OUT    where the CSV and the plot go (default $BUILD_DIR/soak)
# The program keeps its logbook in a file of the soak's own, as a technician's would fill.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-2}
build=${BUILD_DIR:-build-relwithdebinfo}
out=${SOAK_OUT:-$build/soak}
limit_mb=${SOAK_LIMIT_MB:-8}
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export TW_VSERIAL_DIR="$work/ports"
# The program logs every connection as it does for a technician, into a logbook of its own.
export TW_LOGBOOK="$work/logbook.sqlite"
for family in bda tk2Sv2 mx2; do
  "$build/tools/unitsim/tarnwell-unitsim" --family "$family" --socket "$TW_VSERIAL_DIR/$family.sock" \
    < /dev/null > "$work/$family.log" 2>&1 &
  pids+=($!)
done

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

LIBSERIALPORT_PATH="$build/tools/vserial/libvserial.so" QT_QPA_PLATFORM=xcb \
  "$build/tools/soak/tw-soakdriver" --minutes "$minutes" \
  --tab-seconds "${SOAK_TAB_SECONDS:-2}" --switches-per-unit "${SOAK_SWITCHES:-6}" > "$out/driver.log" 2> "${SOAK_DEBUG_LOG:-/dev/null}" &
driver=$!
pids+=($driver)

ticks=$(getconf CLK_TCK)
csv="$out/soak.csv"
echo "seconds,rss_kb,cpu_percent,rss_anon_kb,rss_file_kb" > "$csv"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$driver/stat"; }
start=$(date +%s)
last=$(cpu_ticks)
while kill -0 "$driver" 2>/dev/null; do
  sleep 10
  [ -r "/proc/$driver/stat" ] || break
  now=$(cpu_ticks) || break
  # Anonymous memory (heap, the renderer's buffers) apart from pages of files (libraries, fonts)
  # read in as the program first uses them.
  read -r rss anon file < <(awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} /^RssFile:/ {f = $2}
                                 END {print r, a, f}' "/proc/$driver/status") || break
  [ -n "$rss" ] || break
  elapsed=$(( $(date +%s) - start ))
  echo "$elapsed,$rss,$(awk -v d=$((now - last)) -v t="$ticks" 'BEGIN {printf "%.1f", d * 100 / (t * 10)}'),$anon,$file" >> "$csv"
  last=$now
done
wait "$driver" || { echo "The program ended with an error:"; tail -20 "$out/driver.log"; exit 1; }

QT_QPA_PLATFORM=offscreen "$build/tools/soak/tw-soakdriver" --plot "$csv" "$out/soak.png" 2>/dev/null \
  || echo "No plot drawn."
# The heap in use at each connection after the first minute, from the driver's lines: flat when
# nothing leaks, whatever the allocator keeps back of what was freed.
awk '$1 + 0 >= 60 && /heap in use/ { kb = $7; if (first == "") first = kb; last = kb; held = $13 }
     END { if (first != "") printf "Heap in use at each connection after the first minute: %.1f MB, at the last %.1f MB (the allocator holds %.1f MB)\n", first / 1024, last / 1024, held / 1024 }' "$out/driver.log"
[ -f "$TW_LOGBOOK" ] && echo "Logbook: $(du -k "$TW_LOGBOOK" | cut -f1) kB after $(grep -c connected "$out/driver.log") connections"
# Growth after the first minute: from the first samples at 60 s or later to the last ones.
# Resident memory wobbles by a few MB from one sample to the next (the allocator and the
# renderer give memory back and take it again), so each end is the median of three samples.
awk -F, -v limit="$limit_mb" '
  function median3(a, b, c) { return (a > b) ? ((b > c) ? b : ((a > c) ? c : a)) : ((a > c) ? a : ((b > c) ? c : b)) }
  NR > 1 { if (first == "") first = $2 }
  NR > 1 && $1 >= 60 { kept[++n] = $2 }
  END {
    if (n < 6) { print "Soak too short to judge growth"; exit 0 }
    base = median3(kept[1], kept[2], kept[3])
    last = median3(kept[n - 2], kept[n - 1], kept[n])
    growth = (last - base) / 1024
    printf "Resident memory: %.1f MB at start, %.1f MB after the first minute, %.1f MB at the end (medians of three samples): growth %.1f MB (limit %d MB)\n",
      first / 1024, base / 1024, last / 1024, growth, limit
    exit (growth > limit) ? 1 : 0
  }' "$csv"
