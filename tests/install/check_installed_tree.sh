#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR under the prefix /usr and checks the
# tree as a desktop and a packager see it: the files and nothing else, the desktop
# entry and the AppStream metadata valid and naming the one application id, the
# versions in step, the manual page clean; then the installed program prints its
# version and exports a scan without a display, and under a private Xvfb display finds its
# translation table from DESTDIR/usr/bin (German captions differ from English
# ones) and shows the window with its title, window class and icon.
#
#   check_installed_tree.sh BUILD_DIR APP_ID VERSION MODULE_DIR [SOURCE_DIR]
#
# MODULE_DIR is where the window's module is installed, relative to the prefix;
# SOURCE_DIR (the project's) adds the check that its LICENSE, the installed
# copyright file and the AppStream metadata name the same licence.
#
# Needs cmake, desktop-file-validate, appstreamcli, man, Xvfb, xdotool, xprop,
# xwd, ImageMagick and rsvg-convert (scripts/setup-deps.sh installs them).
set -euo pipefail

build=$(cd "${1:?usage: check_installed_tree.sh BUILD_DIR APP_ID VERSION MODULE_DIR [SOURCE_DIR]}" && pwd)
id=${2:?}
version=${3:?}
module_dir=${4:?}
source_dir=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in cmake desktop-file-validate appstreamcli man Xvfb xdotool xprop xwd convert \
    compare rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

# A private display, and `work`, a temporary folder removed on exit.
source "$here/../../scripts/xvfb-session.sh"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

dest="$work/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
usr="$dest/usr"

echo "== The installed files, and nothing else"
expected="usr/bin/quiltspan
usr/$module_dir/quiltspan-window.so
usr/share/applications/$id.desktop
usr/share/doc/quiltspan/changelog.gz
usr/share/doc/quiltspan/copyright
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/quiltspan.1.gz
usr/share/metainfo/$id.metainfo.xml
usr/share/quiltspan/transl.dt"
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ -x "$usr/bin/quiltspan" ] || fail "usr/bin/quiltspan is not executable"

echo "== Desktop entry and AppStream metadata"
desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" ||
    fail "appstreamcli validate --no-net --pedantic"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Icon)" = "$id" ] || fail "Icon=$(entry Icon), not $id"
[ "$(entry Exec)" = "quiltspan %f" ] || fail "Exec=$(entry Exec)"
[[ ";$(entry MimeType)" == *";inode/directory;"* ]] || fail "MimeType=$(entry MimeType)"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo launchable is not $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -q "<caption>.\+</caption>" "$metainfo" || fail "metainfo screenshot has no caption"

echo "== One licence: LICENSE, the copyright file and the metainfo"
copyright="$usr/share/doc/quiltspan/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
# The licence of "Files: *", the program's own.
program_licence=$(awk '/^Files: \*$/ { f = 1; next } f && /^License: / { print $2; exit }' "$copyright")
[ "$program_licence" = MIT ] || fail "the copyright file gives the program the licence \"$program_licence\""
grep -q '^License: MIT$' "$copyright" && grep -q '^ Permission is hereby granted, free of charge' "$copyright" ||
    fail "the copyright file lacks the text of the MIT licence"
grep -q "<project_license>$program_licence</project_license>" "$metainfo" ||
    fail "the metainfo's project_license is not $program_licence"
if [ -n "$source_dir" ]; then
    [ "$(head -1 "$source_dir/LICENSE")" = "MIT License" ] || fail "LICENSE is not the MIT licence"
    holder=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source_dir/LICENSE")
    grep -q "^Copyright: [0-9]* $holder\$" "$copyright" ||
        fail "the copyright file does not name the holder of LICENSE ($holder)"
    # The licence text, word for word, is the paragraph of the copyright file.
    diff <(sed -n '/^Permission is hereby/,$p' "$source_dir/LICENSE" | tr -s ' \n' '  ') \
        <(awk '/^License: MIT$/ { f = 1; next } f && /^ / { print } f && !/^ / { f = 0 }' \
            "$copyright" | sed 's/^ \.\?//' | sed -n '/^Permission is hereby/,$p' | tr -s ' \n' '  ') \
        >/dev/null || fail "the MIT text of the copyright file differs from LICENSE"
fi

echo "== Versions, changelog and manual page"
[ "$(zcat "$usr/share/doc/quiltspan/changelog.gz" | head -1 | cut -d' ' -f1-2)" = "quiltspan ($version)" ] ||
    fail "changelog does not begin with version $version"
man_page="$usr/share/man/man1/quiltspan.1.gz"
zcat "$man_page" | grep -q '^\.TH QUILTSPAN 1 .*"Quiltspan '"$version"'"' ||
    fail "manual page header does not name Quiltspan $version"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$man_page" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "manual page warnings: $man_warnings"

echo "== --version and --help without a display"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/quiltspan" --version) ||
    fail "--version failed"
[ "$out" = "quiltspan $version" ] || fail "--version printed: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/quiltspan" --help) ||
    fail "--help failed"
[[ "$out" == *"--version"* ]] || fail "--help printed: $out"
# --export scans and writes a saved scan with no display and no GUI library.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/quiltspan" --export - "$usr/share") ||
    fail "--export without a display failed"
[[ "$out" == '[1,2,{"progname":"quiltspan"'* && "$out" == *'"name":"transl.dt"'* ]] ||
    fail "--export printed: ${out:0:200}"

echo "== The window under Xvfb"
start_xvfb 1366x768
export DISPLAY=":$display"
# Nothing outside DESTDIR can hold the translation table or the icon.
mkdir -p "$work/home" "$work/no-data"
# Starts the installed program with the language CODE, waits for its window,
# and sets `wid`.
start_window() {
    local config="$work/config-$1"
    mkdir -p "$config"
    printf '[General]\nCurrentLanguage=%s\n' "$1" >"$config/Quiltspan.conf"
    HOME="$work/home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$work/no-data" \
        XDG_DATA_DIRS="$work/no-data" QT_QPA_PLATFORM=xcb \
        "$usr/bin/quiltspan" >"$work/app-$1.log" 2>&1 &
    app_pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quiltspan ${version//./\\.}\$" |
        head -1) || true
}
stop_window() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
# The menu, toolbar and filter captions, where the language shows.
captions() { xwd -root -silent | convert "xwd:-[700x160+0+0]" "$work/captions-$1.png"; }

start_window de
if [ -z "$wid" ]; then
    fail "no window titled \"Quiltspan $version\""
    cat "$work/app-de.log" >&2
else
    [ "$(xprop -id "$wid" WM_CLASS)" = 'WM_CLASS(STRING) = "quiltspan", "Quiltspan"' ] ||
        fail "$(xprop -id "$wid" WM_CLASS), the desktop entry says StartupWMClass=$(entry StartupWMClass)"
    [ "$(entry StartupWMClass)" = Quiltspan ] || fail "StartupWMClass=$(entry StartupWMClass)"

    # The window's 64x64 icon against the installed SVG, both over white.
    xprop -id "$wid" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -s ', ' '\n\n' | awk '
        { v[n++] = $1 }
        END {
            p = 0
            while (p + 1 < n && !(v[p] == 64 && v[p + 1] == 64)) p += 2 + v[p] * v[p + 1]
            if (p + 1 >= n) exit 1
            print "P3 64 64 255"
            for (i = 0; i < 64 * 64; i++) {
                c = v[p + 2 + i]; a = int(c / 16777216)
                r = int(c / 65536) % 256; g = int(c / 256) % 256; b = c % 256
                printf "%d %d %d\n", (r * a + 255 * (255 - a)) / 255, (g * a + 255 * (255 - a)) / 255, (b * a + 255 * (255 - a)) / 255
            }
        }' >"$work/window-icon.ppm" || fail "the window has no 64x64 icon"
    rsvg-convert -w 64 -h 64 -b white "$usr/share/icons/hicolor/scalable/apps/$id.svg" \
        -o "$work/svg-icon.png"
    if [ -s "$work/window-icon.ppm" ]; then
        rmse=$(compare -metric RMSE "$work/window-icon.ppm" "$work/svg-icon.png" null: 2>&1 |
            sed 's/.*(\(.*\))/\1/') || true
        echo "window icon against the SVG: normalised RMSE $rmse"
        awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.05) }' ||
            fail "the window icon is not the application's icon (RMSE $rmse)"
    fi

    sleep 1.5
    captions de
    stop_window
    start_window en
    sleep 1.5
    captions en
    stop_window
    differing=$(compare -metric AE "$work/captions-de.png" "$work/captions-en.png" null: 2>&1) || true
    echo "pixels that differ between the German and the English captions: $differing"
    [ "${differing%% *}" -gt 1000 ] 2>/dev/null ||
        fail "German captions look like English ones: transl.dt was not found from usr/bin"
fi

echo "== A saved scan piped into \"quiltspan -\""
# One program exports without a display, the other shows it: the window's
# title names the standard input once the scan is read.
mkdir -p "$work/config-pipe"
printf '[General]\nCurrentLanguage=en\n' >"$work/config-pipe/Quiltspan.conf"
HOME="$work/home" XDG_CONFIG_HOME="$work/config-pipe" QT_QPA_PLATFORM=xcb \
    "$usr/bin/quiltspan" - >"$work/app-pipe.log" 2>&1 \
    < <(env -u DISPLAY "$usr/bin/quiltspan" --export - "$usr/share") &
app_pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible \
    --name "^Quiltspan ${version//./\\.} - saved scan \\(standard input\\), scanned " | head -1) || true
[ -n "$wid" ] || { fail "no window shows the saved scan piped in"; cat "$work/app-pipe.log" >&2; }
stop_window

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree: every check passed"
