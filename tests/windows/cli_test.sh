#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cli_test.sh ZIP TRUST_CA CONSOLE_DRIVER SITE WINE_RUN PREFIX [...]: the packaged ostrel-cli.exe under Wine, run
# by console_driver.exe in a console (script(1) gives Wine a terminal, which Wine makes the console): a query
# through the system proxy and its export, with the console's code page given back at exit; the profile workbook
# beside the export, read back; one Ctrl+C, after which
# the run ends once the file being written is done; and two Ctrl+C while the workbook is being written, after
# which nothing is left behind; a sweep stopped by Ctrl+C and resumed, a train's route from it, its diagram, and the
# sweep compared with a second one; and the reads stored in an %APPDATA% under a user name in Chinese characters,
# listed and exported again with the site gone.
set -euo pipefail
zip="$(realpath "$1")" trust_ca="$(realpath "$2")" driver="$(realpath "$3")" site="$4" wine_run="$(realpath "$5")"
prefix="$6"
# shellcheck disable=SC2034 # the site's host, for site_setup.sh's certificate
host="${site%%:*}"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
# shellcheck source=site_setup.sh
source "$here/site_setup.sh"
cleanup() {
    WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true
    stop_site
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -f "$work/console.log" ]] && sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console.log" >&2
    exit 1
}

# Wine names the user's profile folder after $USER.
export HOME="$work/home" WINEPREFIX="$work/wine" WINEDEBUG=-all USER=张三 LOGNAME=张三
unset OSTREL_ARCHIVE
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME" "$work/程序"
(cd "$work/程序" && unzip -q "$zip")
cli="$(find "$work/程序" -name ostrel-cli.exe)"
[[ -n "$cli" ]] || fail "no ostrel-cli.exe in the zip"
wineboot -i >/dev/null 2>&1

cd "$work"
make_site_certificates
# Three trains, two sharing a route, as the site sends them.
/usr/bin/python3 - <<'PY'
rows = [("G1", "北京", "08:00", "08:00", "上海"), ("K3", "哈尔滨", "10:00", "10:12", "广州"),
        ("K4", "哈尔滨", "10:00", "10:12", "广州")]
cells = "".join("<tr><td>%s</td><td></td><td>%s</td><td></td><td></td><td>%s</td><td>%s</td><td>%s</td></tr>"
                % (n, s, a, d, e) for n, s, a, d, e in rows)
open("page.html", "w", encoding="utf-8").write(
    "<html><body><table><tr><th>车次</th></tr>%s</table></body></html>" % cells)
# A large station, so that writing its workbook takes long enough to be interrupted even on a busy machine: long
# train numbers, each its own text in the workbook, lengthen the writing without adding to what reading the page
# takes.
cells = "".join("<tr><td>K%d%s</td><td></td><td>始发%d</td><td></td><td></td><td>10:00</td><td>10:12</td>"
                "<td>终到%d</td></tr>" % (n, "次" * 40, n % 500, n % 700) for n in range(30000))
open("big.html", "w", encoding="utf-8").write("<html><body><table><tr><th>车次</th></tr>%s</table></body></html>" % cells)
PY
start_site page.html "text/html; charset=UTF-8"
trust_authority "$wine_run" "$prefix" "$trust_ca" >/dev/null || fail "could not trust the authority"

# in_console REPORT PRESSES WAIT_FOR ARGUMENTS...: ostrel-cli.exe with the arguments, through the driver; what it
# shows goes to console.log.
in_console() {
    local report="$1" presses="$2" wait_for="$3" command
    shift 3
    printf -v command '%q ' wine "$driver" "$(windows_path "$work/$report")" "$presses" "$wait_for" \
        "$(windows_path "$cli")" "$@"
    script -qec "$command" console.log </dev/null >/dev/null
    [[ -f "$report" ]] || fail "the console driver did not report"
}
field() { sed -n "s/^$2=//p" "$1"; }
pending_files() { find "$1" -name '.ostrel-*.tmp'; }
# workbook_trains FILE: the train numbers a workbook lists, as another reader reads them.
workbook_trains() {
    /usr/bin/python3 -c "
import sys, openpyxl
rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))
assert rows[0] == ('车次', '列车属性', '始发站', '终到站', '到点', '开点'), rows[0]
print(' '.join(r[0] for r in rows[1:]))" "$1"
}

# A query and its export, from a console in another code page, which it has again afterwards.
out="$work/张三/文档"
in_console query.txt 0 - -q -o "$(windows_path "$out")" 北京
[[ "$(field query.txt exit)" == 0 ]] || fail "the query ended with status $(field query.txt exit)"
grep -q '^GET /search/station/?name=' requests.log || fail "no station request: $(cat requests.log)"
[[ "$(workbook_trains "$out/北京_列车信息.xlsx")" == "G1 K3 K4" ]] || fail "workbook content"
grep -q '【K3】,【K4】' "$out/北京_信息.txt" || fail "duplicate report"
before="$(field query.txt code_page_before)" after="$(field query.txt code_page_after)"
[[ "$before" != 65001 ]] || fail "the console started in UTF-8: nothing to give back"
[[ "$after" == "$before" ]] || fail "the console was left in code page $after, not $before"

# The profile workbook beside the two files, read back by another reader: the hourly table and its two charts.
out="$work/概况"
in_console profile.txt 0 - -q --profile -o "$(windows_path "$out")" 北京
[[ "$(field profile.txt exit)" == 0 ]] || fail "the profile run ended with status $(field profile.txt exit)"
/usr/bin/python3 -c "
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
assert sheet.title == '概况', sheet.title
assert rows[0][:7] == ('时段', 'G 高铁', 'D 动车', 'C 城际', 'Z/T/K 直特快', '其他', '合计'), rows[0]
assert rows[9][1] == 1 and rows[11][4] == 2, (rows[9], rows[11])
assert len(sheet._charts) == 2, len(sheet._charts)
assert sheet._charts[0].series[0].val.numRef.f == \"'概况'!\$B\$2:\$B\$25\", sheet._charts[0].series[0].val.numRef.f
" "$out/北京_概况.xlsx" || fail "profile workbook content"
[[ "$(workbook_trains "$out/北京_列车信息.xlsx")" == "G1 K3 K4" ]] || fail "the station workbook beside the profile"

# One Ctrl+C once the first station's files are written: the run ends before the next station, with status 130.
out="$work/once"
in_console once.txt 1 "$(windows_path "$out")\\甲_列车信息.xlsx" -q --delay 2 -o "$(windows_path "$out")" 甲 乙 丙
[[ "$(field once.txt waited)" == yes ]] || fail "the first station's workbook never appeared"
[[ "$(field once.txt exit)" == 130 ]] || fail "one Ctrl+C: status $(field once.txt exit)"
[[ "$(cd "$out" && LC_ALL=C ls -A | tr '\n' ' ')" == "甲_信息.txt 甲_列车信息.xlsx " ]] ||
    fail "one Ctrl+C left: $(ls -A "$out")"
[[ "$(workbook_trains "$out/甲_列车信息.xlsx")" == "G1 K3 K4" ]] || fail "one Ctrl+C: the workbook is not whole"

# Two Ctrl+C while the workbook's temporary file is being written and checked, which holds it open.
out="$work/twice"
mkdir -p "$out"
in_console twice.txt 2 "$(windows_path "$out")\\.ostrel-*.tmp" -q --page "$(windows_path "$work/big.html")" \
    -o "$(windows_path "$out")" 大站
[[ "$(field twice.txt waited)" == yes ]] || fail "the workbook's temporary file never appeared"
[[ "$(field twice.txt exit)" == 130 ]] || fail "two Ctrl+C: status $(field twice.txt exit)"
[[ -z "$(pending_files "$out")" ]] || fail "two Ctrl+C left a temporary file: $(ls -A "$out")"
[[ ! -e "$out/大站_列车信息.xlsx" ]] || fail "the workbook was finished before the second Ctrl+C came"
[[ "$(field twice.txt code_page_after)" == "$(field twice.txt code_page_before)" ]] ||
    fail "two Ctrl+C left the console in code page $(field twice.txt code_page_after)"

# A sweep stopped by Ctrl+C once its first station is read, then resumed by the same command: no station is asked
# for twice, and the sweep is listed finished.
out="$work/扫描"
in_console sweep.txt 1 "$(windows_path "$out")\\丁_列车信息.xlsx" --sweep 试扫 -q --delay 2 -o "$(windows_path "$out")" \
    丁 戊 己
[[ "$(field sweep.txt waited)" == yes ]] || fail "the sweep's first station was never read"
[[ "$(field sweep.txt exit)" == 130 ]] || fail "the sweep's Ctrl+C: status $(field sweep.txt exit)"
wine "$cli" --sweep 试扫 -q --delay 0 丁 戊 己 2>sweep.err || fail "the resumed sweep: $(cat sweep.err)"
/usr/bin/python3 - <<'PY' || fail "the sweep's requests: $(cat requests.log)"
import collections, urllib.parse
asked = collections.Counter(urllib.parse.unquote(line.split("name=", 1)[1].strip())
                            for line in open("requests.log", encoding="utf-8") if "name=" in line)
assert [asked[s] for s in "丁戊己"] == [1, 1, 1], asked
PY
wine "$cli" --sweeps >sweeps.tsv 2>sweeps.err || fail "--sweeps: $(cat sweeps.err)"
awk -F'\t' '$1 == "试扫" && $3 != "" && $4 == 3 && $5 == 3 { found = 1 } END { exit !found }' sweeps.tsv ||
    fail "the sweep is not listed finished: $(cat sweeps.tsv)"
# The route of a train the sweep met, from its three stations, and a number it never met.
wine "$cli" --train G1 --sweep 试扫 >route.tsv 2>route.err || fail "--train: $(cat route.err)"
[[ "$(tr -d '\r' <route.tsv | head -1)" == $'站序\t站名\t到点\t开点\t停留\t日' ]] || fail "--train heading: $(cat route.tsv)"
[[ "$(tr -d '\r' <route.tsv | awk -F'\t' 'NR > 1 { print $2 }' | LC_ALL=C sort | tr '\n' ' ')" == "丁 己 戊 " ]] ||
    fail "--train stations: $(cat route.tsv)"
status=0
wine "$cli" --train Z9 --sweep 试扫 >/dev/null 2>missing.err || status=$?
[[ $status == 1 ]] && grep -q '没有车次Z9' missing.err || fail "--train of a number never met: $status $(cat missing.err)"
# The sweep's diagram between two of its stations: ostrel-cli.exe has ostrel-pdf.exe beside it paint the PDF, so
# this fails when the package lacks what that painter needs to start.
out="$work/运行图"
wine "$cli" --diagram 丁 己 --sweep 试扫 -o "$(windows_path "$out")" 2>diagram.err || fail "--diagram: $(cat diagram.err)"
[[ "$(head -c 4 "$out/丁-己_运行图.pdf")" == %PDF ]] || fail "--diagram wrote no PDF: $(ls -A "$out") $(cat diagram.err)"
/usr/bin/python3 - "$out" <<'PY' || fail "the diagram's files: $(ls -A "$out")"
import json, os, sys
import xml.etree.ElementTree as ElementTree
with open(os.path.join(sys.argv[1], "丁-己.pyetgr"), encoding="utf-8") as f:
    diagram = json.load(f)
names = [s["zhanming"] for s in diagram["line"]["stations"]]
assert {names[0], names[-1]} == {"丁", "己"}, names
assert "G1" in [t["checi"][0] for t in diagram["trains"]], diagram["trains"]
assert ElementTree.parse(os.path.join(sys.argv[1], "丁-己_运行图.svg")).getroot().tag.endswith("svg")
PY

# A second sweep of the same stations, and the two compared: the site did not change, so no train is listed, and the
# workbook is written with its three sheets.
wine "$cli" --sweep 试扫二 -q --delay 0 丁 戊 己 2>sweep2.err || fail "the second sweep: $(cat sweep2.err)"
out="$work/全网"
wine "$cli" --network-changes 试扫 试扫二 -o "$(windows_path "$out")" >network.tsv 2>network.err ||
    fail "--network-changes: $(cat network.err)"
[[ "$(tr -d '\r' <network.tsv)" == "$(printf '类别\t车次\t原车次\t始发站\t终到站\t原始发站\t原终到站\t变化\t车站数')" ]] ||
    fail "--network-changes listed: $(cat network.tsv)"
grep -q '共同读取的3站；未比较0站' network.err || fail "--network-changes stations: $(cat network.err)"
/usr/bin/python3 - "$out/全网变化_试扫_试扫二.xlsx" <<'PY' || fail "the network workbook"
import sys, openpyxl
assert openpyxl.load_workbook(sys.argv[1]).sheetnames == ["车次变化", "车站汇总", "说明"]
PY

# The archive: the reads above were stored in %APPDATA%, whose path holds the user's Chinese name, and are listed
# and exported again offline.
stop_site
archive="$WINEPREFIX/drive_c/users/张三/AppData/Roaming/ostrel/archive.sqlite"
[[ -f "$archive" ]] || fail "no archive in the user's %APPDATA%: $(find "$WINEPREFIX/drive_c/users" -name '*.sqlite')"
wine "$cli" --history 北京 >history.tsv 2>history.err || fail "--history: $(cat history.err)"
id="$(awk -F'\t' '$2 == "北京" && $4 == 3 { print $1; exit }' history.tsv)"
[[ -n "$id" ]] || fail "the history does not list 北京's read: $(cat history.tsv history.err)"
out="$work/存档"
wine "$cli" -q --from-archive "$id" -o "$(windows_path "$out")" 2>restore.err || fail "--from-archive: $(cat restore.err)"
[[ "$(workbook_trains "$out/北京_列车信息.xlsx")" == "G1 K3 K4" ]] || fail "the stored read's workbook"
cmp -s "$out/北京_信息.txt" "$work/张三/文档/北京_信息.txt" || fail "the stored read's report differs from the live one"
echo "ostrel-cli.exe under Wine: query, export, code page, one and two Ctrl+C, sweep, route, diagram, network changes, archive passed"
