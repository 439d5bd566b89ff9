#!/usr/bin/env bash
# Installs what the suite needs on Debian 12 (as root, or through sudo), then configures
# the build trees. Safe to run again: packages already present are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libcurl4-openssl-dev
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
    xvfb xauth fonts-ipafont-gothic
    dpkg-dev file desktop-file-utils
    lintian
    clang libclang-rt-14-dev
    qt6-translations-l10n
    xdotool imagemagick
    clang-format-14 libtsan2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
