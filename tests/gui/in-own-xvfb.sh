#!/bin/sh
# in-own-xvfb.sh COMMAND...: runs the command against an X server of its own, headless, and
# stops the server afterwards. The server picks a free display itself (-displayfd), so that
# several of these can start at once without taking each other's display.
set -eu
if ! command -v Xvfb > /dev/null; then
  echo "in-own-xvfb.sh: Xvfb is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" &
server=$!
read -r display <"$fifo_dir/display"
status=0
DISPLAY=":$display" "$@" || status=$?
kill "$server"
wait "$server" 2>/dev/null || true
exit "$status"
