#!/usr/bin/env bash
# The database build in WebAssembly against the native one on one thread: runs
# "node build-wasm/bin/corvane.js build-db" and "build/bin/corvane build-db --threads 1"
# (each RUNS times, default 3, alternating; the best run counts), checks that both wrote the
# same file, and prints the wall-clock and CPU seconds of each and the ratio.
# Build both first: cmake --build --preset wasm --target corvane; cmake --build build --target corvane
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/bin/corvane
wasm=build-wasm/bin/corvane.js
runs=${RUNS:-3}
for f in "$native" "$wasm"; do
    [ -f "$f" ] || { echo "bench-build-db: $f is missing; build it first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: appends "wall cpu" (seconds) of one run to $work/NAME.
measure() {
    local name=$1
    shift
    local TIMEFORMAT='%R %U %S'
    { time "$@" > /dev/null 2> "$work/$name.err"; } 2> "$work/$name.time"
    awk '{ print $1, $2 + $3 }' "$work/$name.time" >> "$work/$name"
}

for ((i = 0; i < runs; ++i)); do
    measure native "$native" build-db --threads 1 --out "$work/native.bin"
    measure wasm node "$wasm" build-db --out "$work/wasm.bin"
done
cmp "$work/native.bin" "$work/wasm.bin" || { echo "bench-build-db: the two files differ" >&2; exit 1; }

best() { sort -n -k1,1 "$work/$1" | head -n 1; }
read -r nwall ncpu <<< "$(best native)"
read -r wwall wcpu <<< "$(best wasm)"
printf 'native build-db --threads 1: %6.2f s wall, %6.2f s CPU (best of %d)\n' "$nwall" "$ncpu" "$runs"
printf 'wasm   build-db (node):      %6.2f s wall, %6.2f s CPU (best of %d)\n' "$wwall" "$wcpu" "$runs"
awk -v nw="$nwall" -v nc="$ncpu" -v ww="$wwall" -v wc="$wcpu" \
    'BEGIN { printf "ratio wasm/native:           %6.2f wall, %6.2f CPU\n", ww / nw, wc / nc }'
