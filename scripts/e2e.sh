#!/usr/bin/env bash
# End-to-end run of the real program under a private Xvfb display: types a
# fixture folder into "Path:", presses Scan, waits until the scan and the result
# pipeline are done, takes a screenshot of each mode and closes the window through
# File > Exit, which must end the program with exit code 0.
#
#   scripts/e2e.sh [BINARY] [OUTPUT_DIR]     (default: build/release/quiltspan, e2e-shots)
#
# Needs Xvfb, xdotool, xwd and ImageMagick's convert (scripts/setup-deps.sh).
# SCREEN_SIZE (default 1366x768) sets the screen, LANGUAGE_CODE (default: none
# chosen, so English) the language. The window covers the screen (no window
# manager); the controls that are clicked sit at places that no language or
# screen size moves (the Scan button, "All Drives", the lower panel, the File
# menu), and the rest is reached with keys: arrow keys choose "Path:", Tab goes
# on to the path box, Ctrl+Tab shows the next mode. "Done." is recognised
# without reading text: the Scan button is enabled again (coloured icon) and the
# status line holds the long totals text, not the short "Ready"; the
# screenshots show the text itself.
set -euo pipefail

binary=${1:-build/release/quiltspan}
outdir=${2:-e2e-shots}
[ -x "$binary" ] || { echo "e2e.sh: $binary is not an executable" >&2; exit 1; }
for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "e2e.sh: $tool is missing" >&2; exit 1; }
done
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)

source "$(dirname "$0")/xvfb-session.sh"
export DISPLAY=":$display"

# The fixture: folders of sparse files, with one file twice (a duplicate group).
fixture="$work/fixture"
mkfile() { mkdir -p "$(dirname "$fixture/$1")"; truncate -s "$2" "$fixture/$1"; }
mkfile docs/report.pdf 3M
mkfile docs/notes.txt 20K
mkfile docs/letters/offer.odt 400K
mkfile docs/letters/reply.odt 350K
mkfile photos/2023/beach.jpg 2500K
mkfile photos/2023/city.jpg 1800K
mkfile photos/2024/snow.jpg 2200K
mkfile photos/2024/raw/snow.cr2 9M
mkfile music/album/track01.mp3 5M
mkfile music/album/track02.mp3 4500K
mkfile music/album/cover.png 300K
mkfile backup/beach.jpg 2500K
mkfile backup/notes.txt 20K
mkfile video/holiday.mkv 12M
mkfile readme.md 4K

size=${SCREEN_SIZE:-1366x768}
width=${size%x*}
height=${size#*x}
start_xvfb "$size"

mkdir -p "$work/home" "$work/config"
if [ -n "${LANGUAGE_CODE:-}" ]; then
    printf '[General]\nCurrentLanguage=%s\n' "$LANGUAGE_CODE" >"$work/config/Quiltspan.conf"
fi
HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$binary" >"$work/app.log" 2>&1 &
app_pid=$!
xdotool search --sync --onlyvisible --name Quiltspan >/dev/null
sleep 1

shot() { xwd -root -silent | convert xwd:- "$outdir/$1.png"; echo "$outdir/$1.png"; }
# The colour of one screen pixel as "r,g,b".
pixel() { xwd -root -silent | convert "xwd:-[1x1+$1+$2]" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:; }
# True when the pixel is coloured rather than grey (an enabled toolbar icon).
coloured() {
    local r g b
    IFS=, read -r r g b <<<"$(pixel "$1" "$2")"
    local max=$(( r > g ? (r > b ? r : b) : (g > b ? g : b) ))
    local min=$(( r < g ? (r < b ? r : b) : (g < b ? g : b) ))
    [ $((max - min)) -gt 40 ]
}
# True when the status line has dark text pixels far to the right of "Ready".
long_status() {
    local dark
    dark=$(xwd -root -silent | convert "xwd:-[300x14+120+$((height - 21))]" -threshold 50% -negate \
        -format '%[fx:int(mean*w*h)]' info:)
    [ "$dark" -gt 20 ]
}

# Scan icon, "All Drives" (the first source control), the lower panel's main view.
scan_xy=(37 47)
scan_icon_xy=(30 40) # a pixel of the magnifier's orange handle
all_drives_xy=(30 110)
main_view_xy=(100 $((height - 60)))
xdotool mousemove "${all_drives_xy[@]}" click 1
# "Path:" is beside "All Drives" or, in a narrow window, below it.
xdotool key --clearmodifiers Right Down Tab ctrl+a BackSpace
xdotool type --delay 5 "$fixture"
shot typed >/dev/null
xdotool mousemove "${scan_xy[@]}" click 1
sleep 0.5
for _ in $(seq 120); do
    if coloured "${scan_icon_xy[@]}" && long_status; then break; fi
    sleep 0.25
done
coloured "${scan_icon_xy[@]}" && long_status || { shot failed; echo "e2e.sh: no \"Done.\"" >&2; exit 1; }
xdotool mousemove $((width / 2)) $((height - 8))
sleep 0.5
# The totals in the status line, before a click in a view shows its selection.
shot done

# An empty place of the first mode's main view takes the keys; Ctrl+Tab then
# shows the next mode.
xdotool mousemove "${main_view_xy[@]}" click 1
names=(files-in-folders only-files only-folders duplicates)
for i in 0 1 2 3; do
    [ "$i" -eq 0 ] || xdotool key --clearmodifiers ctrl+Tab
    sleep 0.7
    shot "mode-${names[$i]}"
done
# A tooltip over the largest file of "Only Files".
xdotool key --clearmodifiers ctrl+Tab ctrl+Tab
sleep 0.5
xdotool mousemove 200 250
sleep 0.3
xdotool mousemove 210 260
sleep 0.8
shot tooltip

# File > Exit.
xdotool mousemove 20 8 click 1
sleep 0.5
xdotool key Up Return
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "e2e.sh: the window did not close" >&2
    shot not-closed >/dev/null
    exit 1
fi
set +e
wait "$app_pid"
rc=$?
set -e
app_pid=""
echo "exit code: $rc"
[ "$rc" -eq 0 ] || { cat "$work/app.log" >&2; exit 1; }
echo "e2e.sh: passed"
