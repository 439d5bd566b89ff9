#!/usr/bin/env bash
# Checks every tracked C++ file against the project's .clang-format with clang-format 14;
# lists the files that differ and fails when there is any. Fix them with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q "version 14\."; then
        formatter="$candidate"
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "check-format: clang-format 14 is needed (Debian package clang-format-14)" >&2
    exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi

present=()
for f in "${files[@]}"; do
    [ -f "$f" ] && present+=("$f") # not when deleted in the working tree
done
# One run over every file; each place it reports starts with the file's name.
if ! report=$("$formatter" --style=file --dry-run "${present[@]}" 2>&1); then
    echo "check-format: $formatter failed:" >&2
    echo "$report" >&2
    exit 2
fi
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)

if [ ${#differing[@]} -gt 0 ]; then
    echo "check-format: ${#differing[@]} of ${#files[@]} files differ from .clang-format:" >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
