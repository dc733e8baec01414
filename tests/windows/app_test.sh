#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# app_test.sh ZIP TRUST_CA SITE WINE_RUN PREFIX [...]: the packaged ostrel.exe, unpacked into a folder with Chinese characters
# and started under Wine on a display of its own, from a documents folder with Chinese characters. It must show
# its window with its title, reach the site through the system proxy over TLS that Schannel verifies against the
# Windows trust store, list the station's trains from a GBK page, and export both files. Prints the start-up time.
set -euo pipefail
zip="$(realpath "$1")" trust_ca="$(realpath "$2")" site="$3" wine_run="$(realpath "$4")" prefix="$5"
# The site the program was built for, host and port, as its proxy request names it.
host="${site%%:*}"
[[ "$site" == *:* ]] || site="$site:443"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
# shellcheck source=site_setup.sh
source "$here/site_setup.sh"
xvfb_pid=""
cleanup() {
    WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true
    stop_site
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

app_folder="$work/程序 文件夹"
documents="$work/张三/文档"
mkdir -p "$app_folder" "$documents" "$work/home"
(cd "$app_folder" && unzip -q "$zip")
exe="$(find "$app_folder" -name ostrel.exe)"
[[ -n "$exe" ]] || fail "no ostrel.exe in the zip"

# A GUI program (no console window beside it) with its icon and version, shipping exactly the DLLs that it and its
# plugins load.
folder="$(dirname "$exe")"
x86_64-w64-mingw32-objdump -p "$exe" | grep 'Subsystem.*Windows GUI' >/dev/null || fail "not a GUI executable"
resources="$(x86_64-w64-mingw32-windres -i "$exe" -O rc)"
grep -qF '"IDI_ICON1" 14 /* RT_GROUP_ICON' <<<"$resources" || fail "no icon resource"
grep -q 'VALUE "ProductName", "Ostrel"' <<<"$resources" || fail "no product name"
grep -q 'VALUE "ProductVersion", "1.0"' <<<"$resources" || fail "no product version"
imports="$(find "$folder" -iname '*.exe' -o -iname '*.dll' | while read -r binary; do
    x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'; done | tr '[:upper:]' '[:lower:]' | sort -u)"
for dll in "$folder"/*.dll; do
    grep -qx "$(basename "$dll" | tr '[:upper:]' '[:lower:]')" <<<"$imports" || fail "shipped but never loaded: $dll"
done
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll \
    translations/qtbase_zh_CN.qm licenses/SOURCES.txt licenses/SQLite/debian-copyright.txt \
    licenses/gumbo/COPYING.txt; do
    [[ -f "$folder/$plugin" ]] || fail "missing from the zip: $plugin"
done

cd "$work"
make_site_certificates

# The station page, in GBK as many Chinese sites send it; K3 and K4 share a route. The station is typed in
# Latin letters: typing Chinese through X into Wine is not what this checks.
/usr/bin/python3 - <<'PY'
rows = [("G1", "北京", "08:00", "08:00", "上海"), ("D2", "天津", "09:10", "09:10", "北京"),
        ("K3", "哈尔滨", "10:00", "10:12", "广州"), ("K4", "哈尔滨", "10:00", "10:12", "广州")]
cells = "".join("<tr><td>%s</td><td></td><td>%s</td><td></td><td></td><td>%s</td><td>%s</td><td>%s</td></tr>"
                % (n, s, a, d, e) for n, s, a, d, e in rows)
page = "<html><body><table><tr><th>车次</th></tr>%s</table></body></html>" % cells
open("page.html", "wb").write(page.encode("gbk"))
PY

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb_pid=$!
export DISPLAY="$display" HOME="$work/home"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wineboot -i >/dev/null 2>&1

start_site page.html "text/html; charset=GBK"

window=""
# Starts the program from the documents folder and waits for its window; prints the time that took.
start_program() {
    local started
    started=$(date +%s%N)
    (cd "$documents" && exec wine "$exe") &
    window=""
    for _ in $(seq 600); do
        window="$(xdotool search --name '^OstrelV1\.0 作者Danvell$' 2>/dev/null | head -n 1)" && [[ -n "$window" ]] && break
        sleep 0.05
    done
    [[ -n "$window" ]] || fail "the window did not appear"
    echo "start-up to window: $(( ($(date +%s%N) - started) / 1000000 )) ms"
    [[ "$(xdotool getwindowname "$window")" == "OstrelV1.0 作者Danvell" ]] || fail "window title"
}

# The entry has the focus at start: type the station, Tab to 读取, press it, wait for the site's answer.
query() {
    : >requests.log
    # Keys typed before the window holds the focus are lost. Asked again while waiting: on a busy machine Wine may
    # not yet have mapped the window when it is first found by its title, and the first request is then dropped.
    for _ in $(seq 200); do
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]] && break
        xdotool windowfocus "$window" 2>/dev/null || true
        sleep 0.05
    done
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]] || fail "the window never took the focus"
    xdotool type --delay 50 "Beijing"
    xdotool key Tab space
    for _ in $(seq 300); do grep -q "$1" requests.log 2>/dev/null && break; sleep 0.1; done
    grep -qxF "CONNECT $site HTTP/1.1" requests.log || fail "no tunnel through the system proxy"
}

wait_for_window_gone() {
    for _ in $(seq 200); do
        [[ -z "$(xdotool search --name "$1" 2>/dev/null)" ]] && return 0
        sleep 0.1
    done
    return 1
}

wait_for_window() {
    local found=""
    for _ in $(seq 200); do
        found="$(xdotool search --name "$1" 2>/dev/null | head -n 1)" && [[ -n "$found" ]] && break
        sleep 0.1
    done
    [[ -n "$found" ]]
}

# Before the authority is trusted, Schannel must refuse the site: the query ends in the catch-all box.
start_program
query CONNECT
wait_for_window '^错误$' || fail "an untrusted site was not refused"
[[ ! -s requests.log ]] || ! grep -q '^GET ' requests.log || fail "a request reached an untrusted site"
WINEPREFIX="$work/wine" wineserver -k
WINEPREFIX="$work/wine" wineserver -w

trust_authority "$wine_run" "$prefix" "$trust_ca" || fail "could not trust the authority"
start_program
query '^GET '
grep -qx 'GET /search/station/?name=Beijing' requests.log || fail "no station request: $(cat requests.log)"

# 读取 is disabled while the request runs, so the focus has moved on to 历史…: back from there in reading order
# to 读取 and the entry, then round to 概况…, 退出程序 and 导出. An export before the answer has filled the table writes
# an empty workbook; then 导出, which has the focus back once the box is gone, is pressed again.
listed() {
    /usr/bin/python3 -c "import sys, openpyxl; sys.exit(openpyxl.load_workbook(sys.argv[1]).active.max_row < 5)" \
        "$documents/Beijing_列车信息.xlsx" 2>/dev/null
}
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
for _ in $(seq 20); do
    wait_for_window '^提示$' || fail "no success box"
    xdotool key Return
    listed && break
    wait_for_window_gone '^提示$' || fail "the success box stayed"
    xdotool key space
done

[[ -f "$documents/Beijing_列车信息.xlsx" ]] || fail "no workbook in the documents folder"
grep -q '【K3】,【K4】' "$documents/Beijing_信息.txt" || fail "duplicate report"
grep -q $'\r$' "$documents/Beijing_信息.txt" || fail "text file lines do not end in CR LF"
/usr/bin/python3 - "$documents/Beijing_列车信息.xlsx" <<'PY' || fail "workbook content"
import sys, openpyxl
rows = [[c.value for c in row] for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows()]
assert rows[0] == ["车次", "列车属性", "始发站", "终到站", "到点", "开点"], rows[0]
assert [r[0] for r in rows[1:]] == ["D2", "G1", "K3", "K4"], rows
assert rows[3] == ["K3", "过路车", "哈尔滨", "广州", "10:00", "10:12"], rows[3]
PY
echo "ostrel.exe under Wine: window, proxied TLS query and export passed"
