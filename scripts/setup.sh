#!/usr/bin/env bash
# Installs what the suite needs on Debian 12 (as root, or through sudo). Safe to run again:
# packages already present are left alone.
#
#   scripts/setup.sh --run   what building the four programs, running them and making the
#                            Debian package need (./run; the daily install)
#   scripts/setup.sh --web   that, and what building the web app needs (./run --web)
#   scripts/setup.sh         everything: the developer tools as well (./test)
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=${1:-all}
case "$set_name" in
--run | --web | all) ;;
*)
    echo "usage: $0 [--run | --web]" >&2
    exit 2
    ;;
esac

# Building and running the programs (the release tree configures its tests and benchmarks too,
# so GoogleTest and Google Benchmark belong here), and the package build (dpkg-shlibdeps, file).
packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libcurl4-openssl-dev
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
    fonts-ipafont-gothic qt6-translations-l10n ca-certificates libqt6svg6
    dpkg-dev file
)
# The web app and the WebAssembly tool build with emscripten, node and npm. A machine whose
# node came with its own npm keeps it; elsewhere Debian's nodejs and npm are installed.
if [ "$set_name" != --run ]; then
    packages+=(emscripten node-acorn)
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
# The developer tools: sanitizers, fuzzing, formatting and clang-tidy, the package check,
# headless windows and browser tests, screenshots.
if [ "$set_name" = all ]; then
    packages+=(
        xvfb xauth desktop-file-utils lintian
        clang libclang-rt-14-dev clang-format-14 clang-tidy-14 libtsan2
        chromium openbox xdotool imagemagick
    )
fi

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
