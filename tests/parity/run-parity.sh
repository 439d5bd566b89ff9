#!/usr/bin/env bash
# Runs the native corvane and corvane.js (the WebAssembly build under node) on the same cases
# and compares what they give: the bytes on standard output and standard error, the exit
# status and the files they write. Prints one line per case and "N passed, N failed" last;
# exits 1 when a case differs.
#
# usage: tests/parity/run-parity.sh NATIVE_CORVANE CORVANE_JS [WORK_DIR]
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 NATIVE_CORVANE CORVANE_JS [WORK_DIR]" >&2
    exit 2
fi
native=$(realpath "$1")
wasm=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
cd "$work" || exit 2
export LC_ALL=C
unset NO_COLOR

passed=0
failed=0
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# Texts whose bytes may differ between two correct runs: the seconds a build or a search took.
normalise() {
    sed -E -e 's/in [0-9]+\.[0-9]+ s on [0-9]+ threads/in T s on N threads/' -e 's/[0-9]+ms/Nms/' "$1" > "$1.n"
}

# check NAME FILES -- ARGS...: runs both builds with ARGS (each in its own folder below the
# work folder, so that relative output paths do not collide) and compares; FILES ("-" for
# none) are comma-separated paths, relative to that folder, whose bytes must match too.
check() {
    local name=$1 files=$2
    shift 3
    local n="$work/native/$name" w="$work/wasm/$name"
    rm -rf "$n" "$w"
    mkdir -p "$n" "$w"
    # A guard against a tool that hangs (on a FIFO, say): it ends with status 124 and differs.
    (cd "$n" && timeout 120 "$native" "$@" > out 2> err; echo $? > status)
    (cd "$w" && timeout 120 node "$wasm" "$@" > out 2> err; echo $? > status)
    local why=()
    cmp -s "$n/status" "$w/status" || why+=("exit status $(cat "$n/status") vs $(cat "$w/status")")
    cmp -s "$n/out" "$w/out" || why+=("stdout")
    normalise "$n/err"
    normalise "$w/err"
    cmp -s "$n/err.n" "$w/err.n" || why+=("stderr")
    if [ "$files" != "-" ]; then
        local f
        IFS=',' read -ra list <<< "$files"
        for f in "${list[@]}"; do
            if [ ! -f "$n/$f" ] || [ ! -f "$w/$f" ]; then
                why+=("$f missing")
            elif ! cmp -s "$n/$f" "$w/$f"; then
                why+=("$f")
            fi
        done
    fi
    if [ ${#why[@]} -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok     $name (exit $(cat "$n/status"))"
    else
        failed=$((failed + 1))
        echo "FAILED $name: ${why[*]} differ (see $n and $w)"
    fi
}

# ---- fixtures: a map list, product files and saved product pages, in Shift_JIS ----
fixtures="$work/fixtures"
mkdir -p "$fixtures"
sjis $'8D,C2FE,ひみつの地図\r\n51,1234\r\n$B5,0044,使わない\r\nF8,FFFF,最後\r\n' > "$fixtures/maps.txt"
{
    sjis $'[list]\r\nTITLE=冬の品\r\n'
    for item in やくそう せいすい どくけしそう まんげつそう キメラのつばさ せかいじゅのは ちょうやくそう まほうのせいすい; do
        sjis "ITEM=$item"$'\r\n'
    done
    sjis $'[target]\r\nITEM=せいすい\r\nITEM=まんげつそう\r\n'
} > "$fixtures/products.ini"
sjis $'[list]\r\nITEM=やくそう\r\nITEM=せいすい\r\n[target]\r\nITEM=せいすい\r\n' > "$fixtures/few.ini"
sjis $'<html><h3>冬の品 ～限定～</h3>time = 1800000000 <table>\r\n<tr><td>1</td><td>やくそう</td></tr>\r\n<tr><td>2</td><td>\r\n  せいすい\r\n</td></tr>\r\n<tr><td>3</td><td>まほうの\r\n[target]\r\nITEM=せいすい</td></tr></table></html>' > "$fixtures/page.html"
printf '<h3></h3>time = 2147483647 ' > "$fixtures/empty.html"
# Names that are not Shift_JIS: bad pairs (second byte out of range, unassigned, ASCII), bytes
# that start no character, a first byte at the end, and control codes.
printf '<h3>\x82\xff\x41</h3>time = 1 <table><tr><td>1</td><td>\x85\x90\x82\xa0\x82\x7f\x80\xa0\xfd\x1a\x1c\x7f\x81</td></tr>\r\n<tr><td>2</td><td>\x88\x9f\xe0\x40\xef\xfc\x9f</td></tr></table>' > "$fixtures/broken.html"
# A FIFO with no writer where a file is expected: both tools refuse it at once.
mkfifo "$fixtures/fifo"
# A file name that is not UTF-8 (Shift_JIS bytes).
cp "$fixtures/page.html" "$fixtures/"$'\x8f\xa4\x95\x69.html'

# ---- report ----
check report-utf8 - -- report 50 1234
check report-sjis - -- report 50 1234 --sjis
check report-table - -- report 8D C2FE --start 1 --count 40
check report-no-times-sjis - -- report F8 FFFF --no-times --sjis
check report-bad-rank - -- report 01 1
check report-bad-rank-sjis - -- report 01 1 --sjis
check report-no-key - -- report
check report-count-too-big - -- report 50 1 --count 10001
check report-unknown-option - -- report 50 1 --colour
check unknown-command - -- frobnicate
check help - -- --help
check help-sjis - -- help search --sjis

# ---- build-db: the whole file, byte for byte, under a name that is not UTF-8 (Shift_JIS bytes) ----
dbname=$'db_\x8f\xa4.bin'
check build-db "$dbname" -- build-db --out "$dbname"
check build-db-bad-threads - -- build-db --threads 0 --out x.bin
check build-db-unwritable - -- build-db --out "$work/no/such/folder/mapdata.bin"
db="$work/native/build-db/$dbname"

# ---- search on that database ----
check search-utf8 - -- search --db "$db" --boss 9,C --depth 14- --s-chests 2- --level 90-99
check search-sjis - -- search --db "$db" --sjis --terrain "$(sjis 洞窟)" --level 99 --sort 10 --sort 2
check search-seeds-sort - -- search --db "$db" --rank 8D --seeds C100-C2FF --sort 地図名 --sort LV --sort LV
check search-names - -- search --db "$db" --word1 大いなる --only-one 有 --reduced no
check search-no-db - -- search --db "$work/absent.bin" --level 1
check search-bad-level - -- search --db "$db" --level 100

# ---- chests ----
check chests-grid - -- chests 8D C2FE --floor 6
check chests-grid-no-chests - -- chests 8D C2FE --floor 1
check chests-grid-sjis - -- chests 8D C2FE --floor 5 --sjis --from 100 --rows 40
check chests-find - -- chests 8D C2FE --floor 6 --find ちいさなメダル --rows 2000
check chests-find-sjis - -- chests 8D C2FE --floor 5 --find "$(sjis ちいさなメダル)" --rows 2000 --sjis
check chests-no-floor - -- chests 8D C2FE --floor 99
check chests-not-an-item - -- chests 8D C2FE --floor 1 --find nothing

# ---- shop ----
check shop-plain - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --actions 1 --kinds 1 --cutoff 3 --no-mapdata
check shop-named-marks - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --actions 2 --cutoff 5 --mapdata "$db" --marks
check shop-sjis-marks - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --actions 2 --cutoff 5 --mapdata "$db" --marks --sjis
check shop-offsets - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --offsets --no-mapdata
check shop-offset-search - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --actions 0 --offset-first 1 --offset-last 40 --no-mapdata --want 1
check shop-too-few-products - -- shop "$fixtures/maps.txt" "$fixtures/few.ini" --no-mapdata
check shop-no-map-list - -- shop "$work/absent.txt" "$fixtures/products.ini" --no-mapdata

# ---- page ----
check page-utf8 - -- page "$fixtures/page.html"
check page-sjis - -- page "$fixtures/page.html" --sjis
check page-empty - -- page "$fixtures/empty.html"
check page-absent - -- page "$work/absent.html"
check page-broken-sjis - -- page "$fixtures/broken.html"
check page-name-not-utf8 - -- page "$fixtures/"$'\x8f\xa4\x95\x69.html'

# ---- a FIFO in place of each file read ----
check page-fifo - -- page "$fixtures/fifo"
check search-db-fifo - -- search --db "$fixtures/fifo" --level 1
check shop-map-list-fifo - -- shop "$fixtures/fifo" "$fixtures/products.ini" --no-mapdata
check shop-mapdata-fifo - -- shop "$fixtures/maps.txt" "$fixtures/products.ini" --actions 1 --cutoff 1 --mapdata "$fixtures/fifo"

# ---- paths: both tools copied into one folder keep their files beside themselves there ----
mkdir -p "$work/tools"
cp "$native" "$work/tools/corvane"
cp "$wasm" "$work/tools/corvane.js"
saved_native=$native saved_wasm=$wasm
native="$work/tools/corvane" wasm="$work/tools/corvane.js"
check paths - -- paths
native=$saved_native wasm=$saved_wasm

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
