#!/usr/bin/env bash
# Checks the suite's Debian package without installing it: the files it holds and their modes,
# its control fields (maintainer, section, dependencies, no maintainer scripts), the compressed
# manual pages and changelog, the desktop entries (with desktop-file-validate where it is
# available), and lintian's verdict where lintian is installed (no error, no warning).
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
grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)" || fail "Maintainer '$(field Maintainer)' has no address"
# Programs in /usr/bin belong to a section other than games (which keeps them in /usr/games).
[ "$(field Section)" = "utils" ] || fail "Section is '$(field Section)'"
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
# The checksums cover every file and match it.
sums=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums)
(cd "$scratch" && md5sum --quiet -c) <<<"$sums" >&2 || fail "md5sums does not match the files"
[ "$(awk '{ print "/" $2 }' <<<"$sums" | sort)" = "$actual" ] || fail "md5sums does not list exactly the packaged files"
# A manual page for every program, without warnings from man.
for program in "$scratch"/usr/bin/*; do
    page="$scratch/usr/share/man/man1/$(basename "$program").1.gz"
    gzip -t "$page" || { fail "$(basename "$page") is not a valid gzip file"; continue; }
    if command -v man >/dev/null; then
        LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null | grep . >&2 && fail "$(basename "$page") has warnings"
    fi
done
# The changelog's latest entry is this version, signed by the package's maintainer.
changelog="$scratch/usr/share/doc/corvane-suite/changelog.Debian.gz"
if gzip -t "$changelog"; then
    zcat "$changelog" | head -1 | grep -qF "corvane-suite ($(field Version)) " ||
        fail "changelog.Debian.gz does not start with version $(field Version)"
    zcat "$changelog" | grep -qF " -- $(field Maintainer)  " || fail "changelog.Debian.gz is not signed by the maintainer"
else
    fail "changelog.Debian.gz is not a valid gzip file"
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

# lintian: any error or warning fails, with its tags shown; so does any hardening tag, which
# lintian counts as information only (the release build must keep its hardening flags).
if command -v lintian >/dev/null; then
    lintian_status=0
    tags=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
    tags=$(grep -v '^running with root privileges' <<<"$tags" || true)
    [ -z "$tags" ] || echo "$tags" >&2
    [ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"
    grep -q ' hardening-' <<<"$tags" && fail "lintian finds programs built without hardening"
else
    echo "package check: lintian not found; the package was not checked against Debian's policy" >&2
fi

if [ "$failures" -gt 0 ]; then
    echo "package check: $failures problem(s) in $deb" >&2
    exit 1
fi
echo "package check: $deb is sound ($(wc -l <<<"$actual") files)"
