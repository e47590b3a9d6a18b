#!/usr/bin/env bash
# Screenshots of the main window from a built binary, under a private Xvfb
# display: one PNG per language code, the language chosen through the settings
# file in a temporary XDG_CONFIG_HOME. Builds nothing.
#
#   scripts/screenshot.sh BINARY [OUTPUT_DIR] [LANGUAGE_CODE...]
#   scripts/screenshot.sh build/release/quiltspan shots en de
#
# Needs Xvfb, xwd and ImageMagick's convert. SCREEN_SIZE (default 1366x768) and
# WAIT_SECONDS (default 4) can be set in the environment.
set -euo pipefail

binary=${1:?usage: screenshot.sh BINARY [OUTPUT_DIR] [LANGUAGE_CODE...]}
outdir=${2:-screenshots}
shift $(( $# >= 2 ? 2 : 1 ))
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=(en de)
size=${SCREEN_SIZE:-1366x768}
wait_seconds=${WAIT_SECONDS:-4}

[ -x "$binary" ] || { echo "screenshot.sh: $binary is not an executable" >&2; exit 1; }
for tool in Xvfb xwd convert; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing" >&2; exit 1; }
done
mkdir -p "$outdir"

source "$(dirname "$0")/xvfb-session.sh"
start_xvfb "$size"

for code in "${languages[@]}"; do
    config="$work/config-$code"
    mkdir -p "$config"
    printf '[General]\nCurrentLanguage=%s\n' "$code" >"$config/Quiltspan.conf"
    DISPLAY=":$display" XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb \
        "$binary" >"$work/app-$code.log" 2>&1 &
    app_pid=$!
    sleep "$wait_seconds"
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "screenshot.sh: the program ended early ($code):" >&2
        cat "$work/app-$code.log" >&2
        exit 1
    fi
    xwd -root -silent -display ":$display" | convert xwd:- "$outdir/quiltspan-$code.png"
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    echo "$outdir/quiltspan-$code.png"
done
