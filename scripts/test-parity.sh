#!/usr/bin/env bash
# Builds the WebAssembly tool (the wasm preset: build-wasm/bin/corvane.js) and the native tool
# (build/bin/corvane), then runs both on the parity cases (tests/parity/run-parity.sh) and
# compares their output bytes, exit statuses and written files. The last line is
# "N passed, N failed"; the exit status is 0 only when every case matched.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
command -v ccache > /dev/null || unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
jobs=${PARITY_JOBS:-2}
log="$root/build-wasm/parity-build.log"

fail() {
    echo "test-parity: $1" >&2
    echo "0 passed, 1 failed"
    exit 1
}

seconds() { echo $(($(date +%s) - $1)); }

# corvane.js loads iconv-lite from the web app's packages (web/package.json).
if [ ! -f web/node_modules/iconv-lite/package.json ]; then
    [ -f web/package-lock.json ] || fail "web/package-lock.json is missing: corvane.js needs iconv-lite from web/node_modules"
    (cd web && npm ci --no-audit --no-fund > /dev/null) || fail "npm ci in web/ failed"
fi

mkdir -p build-wasm
start=$(date +%s)
{
    [ -f build-wasm/build.ninja ] || cmake --preset wasm
    cmake --build build-wasm --target corvane -j"$jobs"
} > "$log" 2>&1 || fail "the wasm build failed (see $log)"
echo "wasm build: $(seconds "$start") s"

start=$(date +%s)
{
    [ -f build/build.ninja ] || cmake --preset release
    cmake --build build --target corvane -j"$jobs"
} >> "$log" 2>&1 || fail "the native build failed (see $log)"
echo "native build: $(seconds "$start") s"

start=$(date +%s)
rm -rf build-wasm/parity
tests/parity/run-parity.sh build/bin/corvane build-wasm/bin/corvane.js build-wasm/parity > build-wasm/parity.log 2>&1
status=$?
grep -v '^ok ' build-wasm/parity.log | sed '$d'
echo "parity run: $(seconds "$start") s (cases: build-wasm/parity.log)"
tail -n 1 build-wasm/parity.log
exit $status
