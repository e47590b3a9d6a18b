# Sourced by the screenshot and end-to-end scripts: a private Xvfb display.
#   start_xvfb WIDTHxHEIGHT
# sets `display` (a free number), `work` (a temporary folder) and `app_pid`
# (for the caller's program), starts Xvfb and waits for its socket; on exit the
# program and Xvfb are stopped and `work` is removed.

display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
    Xvfb ":$display" -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
}
