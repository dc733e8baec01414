#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With the station list open, one click of the real pointer on 读取 closes the list and starts the read: Qt's
# popup handling under a real X server, which swallowed that click.
# Usage: real_click_test.sh REAL_CLICK_TOOL   (runs itself again inside its own Xvfb)
set -euo pipefail
tool=$(realpath "$1")

if [[ -z ${OSTREL_IN_XVFB:-} ]]; then
    export OSTREL_IN_XVFB=1
    unset QT_QPA_PLATFORM
    exec xvfb-run -a -s "-screen 0 1200x900x24 -nolisten tcp" bash "$0" "$tool"
fi

work=$(mktemp -d)
app=
cleanup() {
    local status=$?
    if [[ -n $app ]]; then
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/said" >&2; exit 1; }
# Waits up to five seconds for a line the tool says.
said() {
    for _ in $(seq 100); do
        grep -q "$1" "$work/said" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

(cd "$work" && exec "$tool") >"$work/said" 2>"$work/log" &
app=$!
said '^READY ' || fail "the window never showed"
read -r _ x y < <(grep '^READY ' "$work/said")
window=$(xdotool search --name '^OstrelV1' | head -1)
xdotool windowfocus --sync "$window"
xdotool type --delay 80 bjx
said '^LIST OPEN' || fail "typing bjx opened no list"

xdotool mousemove --sync "$x" "$y" click 1
said '^REQUEST ' || fail "one click on 读取 started no read"
said '^LIST CLOSED' || fail "the list stayed open"
grep -c '^REQUEST ' "$work/said" | grep -qx 1 || fail "more than one read"
echo "one click on 读取 with the list open: $(grep '^REQUEST ' "$work/said")"
