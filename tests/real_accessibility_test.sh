#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The station list as a screen reader meets it: the real window in its own X server and D-Bus session with the AT-SPI
# bridge on; the names offered under the entry must be on the bus while the list is open, and the one moved to must
# take the focus. Skipped (77) where the AT-SPI bus or pyatspi is not installed.
# Usage: real_accessibility_test.sh REAL_CLICK_TOOL PROBE_PY
set -euo pipefail
tool=$(realpath "$1")
probe=$(realpath "$2")
launcher=/usr/libexec/at-spi-bus-launcher
if [[ ! -x $launcher ]] || ! command -v dbus-run-session >/dev/null || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: needs at-spi2-core, dbus and python3-pyatspi"
    exit 77
fi

if [[ -z ${OSTREL_IN_XVFB:-} ]]; then
    export OSTREL_IN_XVFB=1
    unset QT_QPA_PLATFORM
    exec xvfb-run -a -s "-screen 0 1200x900x24 -nolisten tcp" dbus-run-session -- bash "$0" "$tool" "$probe"
fi

work=$(mktemp -d)
app=
bus=
cleanup() {
    local status=$?
    for pid in $app $bus; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/said" >&2; exit 1; }
said() {
    for _ in $(seq 100); do
        grep -q "$1" "$work/said" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
# The names the bus offers, polled: the bridge answers from the program's event loop.
offered() {
    for _ in $(seq 50); do
        names=$(/usr/bin/python3 "$probe" 2>/dev/null) && [[ $names == "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

"$launcher" --launch-immediately 2>"$work/bus.log" &
bus=$!
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$tool") >"$work/said" 2>"$work/log" &
app=$!
said '^READY ' || fail "the window never showed"
offered "" || fail "a list on the bus before typing: $names"
window=$(xdotool search --name '^OstrelV1' | head -1)
xdotool windowfocus --sync "$window"
xdotool type --delay 80 bjx
said '^LIST OPEN' || fail "typing bjx opened no list"
offered "北京西" || fail "the open list's names are not on the AT-SPI bus (found: ${names:-nothing})"
echo "on the AT-SPI bus while the list is open: $names"

# Moving to a name in the list gives it the focus a screen reader follows.
/usr/bin/python3 "$probe" 3 >"$work/focused" &
listener=$!
for _ in $(seq 100); do grep -q '^listening' "$work/focused" && break; sleep 0.05; done
xdotool key Down
wait "$listener" || true
grep -qx "北京西" "$work/focused" || fail "no focus on 北京西 when moved to (heard: $(tr '\n' ' ' <"$work/focused"))"
echo "focus heard on: 北京西"
