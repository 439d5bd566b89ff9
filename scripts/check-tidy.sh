#!/usr/bin/env bash
# Runs clang-tidy 14 with the repository's .clang-tidy over every C++ source of the release
# tree (build/compile_commands.json; configure it first with `cmake --preset release`), two at a
# time. The files CMake generates (moc) are skipped. Prints what it finds and fails when there
# is anything, and how long the run took.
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
start=$(date +%s)
log="$build/clang-tidy.log"
# The sources of the repository only: not the moc files in the build tree.
status=0
"$runner" -clang-tidy-binary clang-tidy-14 -p "$build" -j 2 -quiet \
    "^$root/(platform|gamerng|mapgen|mapdb|chesttimer|shopplanner|shopsearch|cli|tests|bench)/.*\.cpp$" \
    >"$log" 2>&1 || status=1
# The runner prints every command it starts; keep only what clang-tidy found.
if grep -qE '(warning|error): ' "$log"; then
    grep -E -A3 '(warning|error): ' "$log" | grep -v '^clang-tidy-14 ' >&2 || true
    status=1
fi
echo "check-tidy: $(($(date +%s) - start)) s"
exit $status
