#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# installer_test.sh SETUP_EXE: the installer, run silently under Wine, installs the program with its licences and
# makes a Start-menu and a desktop shortcut that start it in the user's Documents folder; the uninstaller then
# removes everything it installed.
set -euo pipefail
setup="$(realpath "$1")"
work="$(mktemp -d)"
cleanup() { WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$work/home" WINEPREFIX="$work/wine" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1
drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Ostrel"

wine "$setup" /S '/D=C:\Ostrel'
wineserver -w
for file in ostrel.exe Qt6Core.dll platforms/qwindows.dll tls/qschannelbackend.dll translations/qtbase_zh_CN.qm \
    licenses/SOURCES.txt Uninstall.exe; do
    [[ -f "$install_dir/$file" ]] || fail "not installed: $file"
done

# Shortcuts of the installing user; a .lnk keeps its working folder as UTF-16 text.
user_dir="$(find "$drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)"
desktop_link="$user_dir/Desktop/Ostrel.lnk"
menu_link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ostrel.lnk"
[[ -f "$desktop_link" ]] || fail "no desktop shortcut"
[[ -f "$menu_link" ]] || fail "no Start-menu shortcut"
for link in "$desktop_link" "$menu_link"; do
    /usr/bin/python3 - "$link" <<'PY' || fail "shortcut $link does not start in Documents"
import sys
text = open(sys.argv[1], "rb").read()
wide = lambda s: s.encode("utf-16-le")
assert wide("ostrel.exe") in text or b"ostrel.exe" in text, "target"
assert wide("Documents") in text or b"Documents" in text, "working folder"
PY
done

wine "$install_dir/Uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [[ -e "$install_dir" ]] || break; sleep 0.1; done
[[ ! -e "$install_dir" ]] || fail "left behind: $(find "$install_dir" | head)"
[[ ! -e "$desktop_link" && ! -e "$menu_link" ]] || fail "shortcuts left behind"
echo "installer: install, shortcuts and uninstall passed"
