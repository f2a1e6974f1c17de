#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-settings.sh

./scripts/install-deps.sh
compiler_launcher
cmake --preset release "${launcher[@]}"
cmake --build --preset release --target tarnwell-connect
exec ./build-release/src/tarnwell-connect
