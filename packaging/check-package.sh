#!/usr/bin/env bash
# Checks the suite's Debian package without installing it: the files it holds and their modes,
# its control fields (dependencies, no maintainer scripts), the compressed manual page and the
# desktop entries (with desktop-file-validate where it is available).
# Usage: packaging/check-package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
deb="$build/$(cat "$build/packaging/package-file-name.txt")"
failures=0
fail() { echo "package check: $*" >&2; failures=$((failures + 1)); }

[ -f "$deb" ] || { echo "package check: $deb is missing (cmake --build --preset release --target package)" >&2; exit 1; }

# The files, nothing more and nothing less (directories aside).
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | sort)
if ! diff -u <(sort packaging/package-files.txt) <(echo "$actual") >&2; then
    fail "the file list differs from packaging/package-files.txt (- expected, + packaged)"
fi
# Programs executable, everything else plain, all owned by root.
while read -r mode owner _ _ _ path _; do
    case "$path" in
    */) ;;
    ./usr/bin/*) [ "$mode" = "-rwxr-xr-x" ] || fail "$path has mode $mode" ;;
    *) [ "$mode" = "-rw-r--r--" ] || fail "$path has mode $mode" ;;
    esac
    [ "$owner" = "root/root" ] || fail "$path belongs to $owner"
done <<<"$listing"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "corvane-suite" ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for needed in fonts-ipafont-gothic qt6-translations-l10n libqt6widgets6 libqt6network6 libc6 libstdc++6; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done
# Only the control file and the checksums: no script runs on install or removal, so removing the
# package leaves the users' files alone.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control_files" = "control md5sums " ] || fail "control archive holds: $control_files"

# Contents, unpacked into a scratch folder (not installed).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
gzip -t "$scratch/usr/share/man/man1/corvane.1.gz" || fail "the manual page is not a valid gzip file"
if command -v man >/dev/null; then
    man -l "$scratch/usr/share/man/man1/corvane.1.gz" 2>&1 >/dev/null | grep . >&2 && fail "the manual page has warnings"
fi
for icon in "$scratch"/usr/share/icons/hicolor/scalable/apps/*.svg; do
    grep -q '<svg' "$icon" || fail "$(basename "$icon") is not an SVG drawing"
done
for entry in "$scratch"/usr/share/applications/*.desktop; do
    name=$(basename "$entry" .desktop)
    grep -qx "Exec=$name" "$entry" || fail "$name.desktop does not start $name"
    grep -qx "Icon=$name" "$entry" || fail "$name.desktop does not name the icon $name"
    grep -qx "Categories=Game;" "$entry" || fail "$name.desktop is not in the Game category"
    grep -Eq '^Name=.*[^ -~]' "$entry" || fail "$name.desktop has no Japanese name"
    grep -Eq '^GenericName=[ -~]+$' "$entry" || fail "$name.desktop has no English generic name"
    grep -Eq '^Comment=[ -~]+$' "$entry" || fail "$name.desktop has no English comment"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$entry" || fail "$name.desktop does not validate"
    fi
done
command -v desktop-file-validate >/dev/null || echo "package check: desktop-file-validate not found; desktop entries checked by hand only" >&2

if [ "$failures" -gt 0 ]; then
    echo "package check: $failures problem(s) in $deb" >&2
    exit 1
fi
echo "package check: $deb is sound ($(wc -l <<<"$actual") files)"
