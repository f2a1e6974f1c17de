#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Tarnwell Connect.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld pkg-config
  qt6-base-dev qt6-declarative-dev qt6-svg-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qttest
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  libserialport-dev libserialport0
  libsqlite3-dev libsqlite3-0
  libgl1-mesa-dri libglx-mesa0 fontconfig fonts-dejavu-core
  xvfb xauth xdotool imagemagick x11-apps
  # tarnwell-cli serve: prometheus-cpp's serializer and civetweb, its web server (a dependency)
  prometheus-cpp-dev libcivetweb-dev
)
if [ "${1:-}" = "--tests" ]; then
  # clang with libFuzzer for the fuzz targets; Google Benchmark for bench/; lintian for the package;
  # ccache so a rerun compiles only what changed; poppler-utils (pdftotext, pdftoppm) to read
  # back the commissioning report's PDF; clang-format for the layout in .clang-format
  packages+=(clang libclang-rt-14-dev libbenchmark-dev lintian ccache poppler-utils clang-format)
  # sqlite3, the shell: the logbook's tests check its file from outside the program
  packages+=(sqlite3)
  # promtool and a Prometheus server, which the tests of tarnwell-cli serve start on a loopback address
  packages+=(prometheus)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
