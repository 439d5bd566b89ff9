#!/usr/bin/env bash
# Builds the web app: the core module (wasm preset, target corvane_core, into build-wasm/web/)
# and the static site (web/dist/), installing the npm packages from web/package-lock.json when
# they are missing or older than the lock file. With --with-tool it also brings the native
# command-line tool (build/bin/corvane, release preset) up to date; the web tests compare the
# pages with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
command -v ccache >/dev/null || unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

if [[ ${1-} == --with-tool ]]; then
    [[ -f build/CMakeCache.txt ]] || cmake --preset release >/dev/null
    cmake --build build --target corvane -j"${JOBS:-2}"
fi

if [[ ! -f build-wasm/CMakeCache.txt ]]; then
    cmake --preset wasm >/dev/null
fi
cmake --build build-wasm --target corvane_core -j"${JOBS:-2}"

cd web
if [[ ! -d node_modules || package-lock.json -nt node_modules/.package-lock.json ]]; then
    npm ci --no-audit --no-fund
fi
npm run --silent build
