#!/usr/bin/env bash
# Remakes the screenshots of the three windows (docs/corvane101.png, docs/pelmora.png,
# docs/vantrel.png) on a virtual display. It builds nothing: it runs the programs of build/bin
# (build the release preset first). The programs run from a private temporary directory with
# copies of the map database and example files, so none of the user's files changes, and a
# private link directory, so a corvane101 the user has open is not disturbed.
#
# Needs Xvfb, xdotool, ImageMagick's import and the IPA Gothic font (scripts/setup.sh installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
out=$root/docs

for program in corvane101 pelmora vantrel corvane; do
    if [ ! -x "$bin/$program" ]; then
        echo "screenshots: $bin/$program is missing; build the release preset first" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool import iconv fc-list; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshots: $tool is missing; run scripts/setup.sh" >&2
        exit 1
    fi
done
if ! fc-list :lang=ja family | grep -q IPA; then
    echo "screenshots: the Japanese font (fonts-ipafont-gothic) is missing; run scripts/setup.sh" >&2
    exit 1
fi

work=$(mktemp -d)
pids=()
cleanup()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---- The private program directory ----
mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
cp "$bin/corvane101" "$bin/pelmora" "$bin/vantrel" "$work/bin/"
if [ -f "$bin/mapdata.bin" ]; then
    cp "$bin/mapdata.bin" "$work/bin/"
else
    echo "screenshots: no build/bin/mapdata.bin; generating a private one"
    "$bin/corvane" build-db --out "$work/bin/mapdata.bin" >/dev/null
fi

# The example files of the README, in the programs' Shift_JIS with CR LF.
sjis() { iconv -f UTF-8 -t CP932 | sed 's/$/\r/'; }
sjis >"$work/bin/pelmora.ini" <<'EOF'
; 登録した地図
[map]
B7 3CA2 ロッカー
02 0032 見本
[red]
天使のすず
[blue]
ばんのうぐすり
[green]
ふしぎなボレロ
[purple]
ミミック
EOF
sjis >"$work/bin/vantrel.ini" <<'EOF'
[list]
TITLE=冬の福袋セール
EXPIRE=2147483000
ITEM=やくそう
ITEM=せいすい
ITEM=まんげつそう
ITEM=けんじゃのせいすい
ITEM=天使のはね
ITEM=おもいでのすず
ITEM=グビアナぎんか
ITEM=しゅらのこん
ITEM=ぶしんのブーツ
ITEM=古強者のブーツ
ITEM=ちからのたね
ITEM=まもりのたね
ITEM=すばやさのたね
ITEM=かしこさのたね
ITEM=いのちのきのみ
ITEM=ふしぎなきのみ
ITEM=ラックのたね
ITEM=ゴールドバー
ITEM=スライムのかんむり
ITEM=せかいじゅのは
[target]
ITEM=けんじゃのせいすい
ITEM=天使のはね
ITEM=ゴールドバー
EOF

# ---- The virtual display ----
Xvfb -displayfd 3 -screen 0 1820x1100x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "screenshots: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
# Should the programs keep their files per user instead of beside themselves, they find the
# same private copies there.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/corvane" "$XDG_DATA_HOME/corvane"
ln "$work/bin/mapdata.bin" "$XDG_DATA_HOME/corvane/"
ln "$work/bin/pelmora.ini" "$work/bin/vantrel.ini" "$XDG_CONFIG_HOME/corvane/"
unset SESSION_MANAGER

# Starts a program of the private directory.
start()
{
    "$work/bin/$1" >"$work/$1.log" 2>&1 &
    pids+=($!)
}

# The window of a started program, once it is shown.
window()
{
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$2\$" | head -n1) || true
    if [ -z "$id" ]; then
        echo "screenshots: the window of $1 did not open:" >&2
        cat "$work/$1.log" >&2
        return 1
    fi
    echo "$id"
}

# Clicks at a point of a window (pixels from its top left corner).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Replaces the text of the edit at that point. Keys go where the pointer is (no window manager).
typeAt()
{
    click "$1" "$2" "$3"
    xdotool key ctrl+a
    xdotool type --delay 30 "$4"
}

shoot()
{
    xdotool windowraise "$1"
    sleep 0.5
    import -window "$1" "$out/$2"
    echo "screenshots: wrote docs/$2"
}

# ---- corvane101: a search (seeds 3000-3FFF, 16 floors) and the report of one of its maps ----
start corvane101
corvane=$(window corvane101 Corvane)
xdotool windowmove "$corvane" 0 0
sleep 1
typeAt "$corvane" 85 63 "3000-3FFF"
click "$corvane" 192 85
sleep 0.5
xdotool type --delay 50 16
xdotool key Return
click "$corvane" 432 119
sleep 1
typeAt "$corvane" 530 37 8D
typeAt "$corvane" 628 37 3003
click "$corvane" 710 37
sleep 1
shoot "$corvane" corvane101.png

# ---- pelmora: 生成 for B7 3CA2 (through the corvane101 above), floor 12, the clock running ----
start pelmora
pelmora=$(window pelmora Pelmora)
xdotool windowmove "$pelmora" 600 0
sleep 1
typeAt "$pelmora" 44 32 B7
typeAt "$pelmora" 112 32 3CA2
click "$pelmora" 184 32
sleep 2
click "$pelmora" 752 34
typeAt "$pelmora" 248 69 12
xdotool key Return
sleep 4
shoot "$pelmora" pelmora.png

# ---- vantrel: the sample map list, the example product list with three ticks, one search ----
start vantrel
vantrel=$(window vantrel Vantrel)
xdotool windowmove "$vantrel" 0 500
sleep 1
# 検索 (75 x 25) stands at (8, 12) in the settings strip, which starts below the upper band
# (200 pixels at the first size) and the two-row band of the product list (62 pixels).
click "$vantrel" $((8 + 75 / 2)) $((200 + 62 + 12 + 25 / 2))
sleep 4
shoot "$vantrel" vantrel.png
