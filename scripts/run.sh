#!/usr/bin/env bash
# Installs what is missing, builds Tarnwell Connect and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache caches a file compiled with the precompiled header only when told that its macros and
# time stamps may be taken as they are.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

./scripts/install-deps.sh
launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake --preset release "${launcher[@]}"
cmake --build --preset release --target tarnwell-connect
exec ./build-release/src/tarnwell-connect
