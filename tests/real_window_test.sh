#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program in a real X server of 1200x900 and checks its title and placement.
# Usage: real_window_test.sh OSTREL_BINARY   (runs itself again inside its own Xvfb)
set -euo pipefail
binary=$(realpath "$1")

if [[ -z ${OSTREL_IN_XVFB:-} ]]; then
    export OSTREL_IN_XVFB=1
    unset QT_QPA_PLATFORM
    exec xvfb-run -a -s "-screen 0 1200x900x24 -nolisten tcp" bash "$0" "$binary"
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
fail() { echo "FAIL: $*" >&2; cat "$work/ostrel.log" >&2; exit 1; }

(cd "$work" && exec "$binary") >"$work/ostrel.log" 2>&1 &
app=$!

title='OstrelV1.0 作者Danvell'
info=
for _ in $(seq 100); do
    info=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" || true)
    [[ -n $info ]] && break
    sleep 0.1
done
[[ -n $info ]] || fail "no window titled $title"
geometry=$(awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) print $i }' <<<"$info" | head -1)
[[ $geometry == 800x600+200+150 ]] || fail "window geometry is $geometry, expected 800x600+200+150"
echo "window \"$title\" at $geometry"
