#!/bin/sh
# Runs one command on a display of its own with a window manager, as a user's desktop has:
# a fresh Xvfb on a free display number, openbox managing it, the command with the xcb
# platform. Everything started here is stopped again on every path, and the script exits
# with the command's status.
#
#   run-under-wm.sh [--timeout SECONDS] COMMAND [ARGUMENT...]
#
# The timeout (default 240 s) ends a command that hangs; it then exits with 124.
set -u

limit=240
if [ "${1:-}" = "--timeout" ]; then
    limit=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--timeout SECONDS] COMMAND [ARGUMENT...]" >&2
    exit 2
fi
for tool in Xvfb openbox xprop timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmora-wm.XXXXXX") || exit 1
xvfb=""
wm=""
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
waited=0
until [ -s "$work/display" ] && grep -q . "$work/display"; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ $waited -ge 100 ]; then
        echo "$0: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# openbox with its stock configuration, whatever the user's own holds.
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
waited=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if ! kill -0 "$wm" 2>/dev/null || [ $waited -ge 100 ]; then
        echo "$0: openbox did not start managing $DISPLAY" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done

QT_QPA_PLATFORM=xcb timeout -k 5 "$limit" "$@"
status=$?
exit $status
