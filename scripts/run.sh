#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF
cmake --build build-release --target tarnwell-connect
exec ./build-release/src/tarnwell-connect
