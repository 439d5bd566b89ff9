#!/usr/bin/env bash
# Runs clang-tidy 14 with the repository's .clang-tidy over every C++ source of the release
# tree (build/compile_commands.json; configure it first with `cmake --preset release`), two
# compiler runs at a time. The release tree is a unity build, so clang-tidy reads its batches
# (build/**/Unity/unity_*.cxx, up to 16 sources each) and reports what it finds in the
# sources the batch includes: the Qt and GoogleTest headers a batch shares are then walked
# once a batch rather than once a file. Sources outside any batch are read on their own. The
# files CMake generates (moc) are skipped. Prints what it finds and fails when there is
# anything, and how long the run took.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy: $build/compile_commands.json is missing (cmake --preset release)" >&2
    exit 2
fi
runner=""
for candidate in run-clang-tidy-14 run-clang-tidy; do
    if command -v "$candidate" >/dev/null 2>&1; then
        runner="$candidate"
        break
    fi
done
if [ -z "$runner" ] || ! command -v clang-tidy-14 >/dev/null 2>&1; then
    echo "check-tidy: clang-tidy 14 is needed (Debian package clang-tidy-14)" >&2
    exit 2
fi

root="$(pwd)"
tree="$(cd "$build" && pwd)"
sources='(platform|gamerng|mapgen|mapdb|chesttimer|shopplanner|shopsearch|cli|tests|bench)'
start=$(date +%s)
log="$build/clang-tidy.log"
status=0
runner_failed=0
# The batches of the repository's sources (a batch of generated files would sit under an
# _autogen folder), and the repository's sources compiled on their own.
# clang is told to pass over GCC's own warning options (the unity trees turn one off) and to
# print without colours.
"$runner" -clang-tidy-binary clang-tidy-14 -p "$build" -j 2 -quiet \
    -extra-arg=-Wno-unknown-warning-option -extra-arg=-fno-color-diagnostics \
    "^$tree/$sources/.*/Unity/unity_[0-9]+_cxx\.cxx$" \
    "^$root/$sources/.*\.cpp$" \
    >"$log" 2>&1 || runner_failed=1
# The runner prints every command it starts; keep only what clang-tidy found. A batch file
# includes its sources by design: what clang-tidy says of that is not about the sources.
batch_include='/Unity/unity_[0-9]*_cxx\.cxx:.*\[bugprone-suspicious-include'
if grep -E '(warning|error): ' "$log" | grep -qv "$batch_include"; then
    grep -E -A3 '(warning|error): ' "$log" | grep -v '^clang-tidy-14 ' | grep -v "$batch_include" >&2 || true
    status=1
elif ((runner_failed)) && ! grep -qE '(warning|error): ' "$log"; then
    tail -n 20 "$log" >&2
    status=1
fi
echo "check-tidy: $(($(date +%s) - start)) s"
exit $status
