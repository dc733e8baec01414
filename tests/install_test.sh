#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a built tree into a staging folder and builds the .deb from it, then checks what a user's desktop
# and apt would see: a valid .desktop entry and AppStream metainfo, the icon, the licence, binaries that start
# (ostrel-cli with no display and no GUI library), the manual page, and declared runtime packages.
# Usage: install_test.sh BUILD_DIR [CMAKE] [CPACK]
set -euo pipefail

build_dir=$1
cmake_cmd=${2:-cmake}
cpack_cmd=${3:-cpack}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stage=$work/stage/usr
"$cmake_cmd" --install "$build_dir" --prefix "$stage" >/dev/null

desktop=$stage/share/applications/ostrel.desktop
[[ -f $desktop ]] || fail "no .desktop entry installed"
desktop-file-validate "$desktop" || fail ".desktop entry does not validate"
grep -qx 'Exec=ostrel' "$desktop" || fail ".desktop entry does not start ostrel"
grep -qx 'Icon=ostrel' "$desktop" || fail ".desktop entry does not name the ostrel icon"

metainfo=$stage/share/metainfo/io.github.ostrel.ostrel.metainfo.xml
[[ -f $metainfo ]] || fail "no AppStream metainfo installed"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "the metainfo does not validate"
}
grep -q '<launchable type="desktop-id">ostrel.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the installed .desktop entry"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"

copyright=$stage/share/doc/ostrel/copyright
[[ -f $copyright ]] || fail "no Debian copyright file installed"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no MIT (Expat) licence"

icon=$stage/share/icons/hicolor/scalable/apps/ostrel.svg
[[ -f $icon ]] || fail "no icon under the hicolor theme"
grep -q '<svg' "$icon" || fail "installed icon is not an SVG"

# A sound start is one whose window shows while the program runs on, in an X server of its own: the check waits for
# that window (polling, 30 s at most), then ends the program. 3 means the program ended by itself, 4 no window came.
[[ -x $stage/bin/ostrel ]] || fail "no installed binary"
status=0
(cd "$work" && env -u QT_QPA_PLATFORM xvfb-run -a -s "-nolisten tcp" bash -c '
    "$1" >"$2" 2>&1 &
    app=$!
    trap "kill $app 2>/dev/null; wait $app 2>/dev/null" EXIT
    for _ in $(seq 300); do
        kill -0 "$app" 2>/dev/null || exit 3
        xwininfo -root -tree 2>/dev/null | grep -F "\"$3\"" >/dev/null && exit 0
        sleep 0.1
    done
    exit 4' _ "$stage/bin/ostrel" "$work/run.log" 'OstrelV1.0 作者Danvell') || status=$?
[[ $status -eq 0 ]] || {
    cat "$work/run.log" >&2
    fail "installed binary showed no window while running (status $status)"
}

# The command line beside it: it starts with no display at all, loads no GUI library, and has its manual page.
cli=$stage/bin/ostrel-cli
[[ -x $cli ]] || fail "no installed ostrel-cli"
version=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" --version) || fail "ostrel-cli --version failed"
[[ $version == "ostrel-cli "* ]] || fail "ostrel-cli --version printed '$version'"
if objdump -p "$cli" | awk '$1 == "NEEDED" { print $2 }' | grep -E 'libQt6(Gui|Widgets)' >/dev/null; then
    fail "ostrel-cli links a GUI library"
fi
# Qt Network comes in a module loaded only by a run that reads the site; the installed program must find it. A
# proxy that refuses at once ends the request without the network: what fails must be the request, not the module.
module=$(find "$stage/lib" -name libostrel_network.so -path '*/ostrel/*')
[[ -n $module ]] || fail "no network module installed"
if objdump -p "$cli" | awk '$1 == "NEEDED" { print $2 }' | grep -E 'libQt6Network' >/dev/null; then
    fail "ostrel-cli loads Qt Network at its start"
fi
# Found through PATH and run from another folder, as a user runs it.
(cd "$work" && env PATH="$stage/bin:$PATH" https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 \
    OSTREL_ARCHIVE=off timeout 60 ostrel-cli -o "$work" 北京 >"$work/fetch.log" 2>&1) || true
if grep -q '无法加载网络模块' "$work/fetch.log" || ! grep -q '北京' "$work/fetch.log"; then
    cat "$work/fetch.log" >&2
    fail "the installed ostrel-cli did not load its network module"
fi
# Without it each station fails with the reason, and the run goes on to the next.
mv "$module" "$module.away"
status=0
(cd "$work" && env OSTREL_ARCHIVE=off "$cli" -o "$work" 北京 上海 >"$work/fetch.log" 2>&1) || status=$?
mv "$module.away" "$module"
[[ $status -eq 1 ]] && grep -q '北京.*无法加载网络模块' "$work/fetch.log" &&
    grep -q '上海.*无法加载网络模块' "$work/fetch.log" || {
    cat "$work/fetch.log" >&2
    fail "ostrel-cli without its network module did not say so for each station (status $status)"
}
man_page=$stage/share/man/man1/ostrel-cli.1.gz
[[ -f $man_page ]] || fail "no ostrel-cli manual page"
zcat "$man_page" | grep '^\.TH "ostrel-cli" "1"' >/dev/null || fail "the manual page is not a man(7) page for ostrel-cli"

"$cpack_cmd" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >/dev/null
debs=("$work"/package/ostrel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single ostrel_*.deb"
dpkg-deb --info "${debs[0]}" >"$work/info" || fail "dpkg-deb cannot read the package"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
[[ -n $depends ]] || fail "the package declares no Depends"
dpkg-deb --contents "${debs[0]}" >"$work/contents" || fail "dpkg-deb cannot list the package"
for path in usr/bin/ostrel usr/bin/ostrel-cli "usr/${module#"$stage/"}" usr/share/man/man1/ostrel-cli.1.gz \
    usr/share/metainfo/io.github.ostrel.ostrel.metainfo.xml usr/share/doc/ostrel/copyright; do
    grep -q "\./$path\$" "$work/contents" || fail "the package holds no /$path"
done

declared=()
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    read -r name _ <<<"$entry"
    declared+=("$name")
    # Every name must be a real package; the suite's set-up installs all of them, so dpkg knows each one.
    dpkg-query -W "$name" >/dev/null 2>&1 || fail "declared dependency $name is not a known package"
done
is_declared() {
    local wanted=$1 name
    for name in "${declared[@]}"; do [[ $name == "$wanted" ]] && return 0; done
    return 1
}

# dpkg records a file under the path its package shipped, /lib or /usr/lib, while ldd may name either.
package_of() {
    local real candidate
    real=$(realpath "$1")
    for candidate in "$1" "$real" "${real#/usr}" "/usr$real"; do
        dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 | grep . && return 0
    done
    return 1
}

# Each library the binary links must come from a declared package; libc and the C++ runtime come with Qt.
# Three needs are invisible to the linker: the SVG icon plugin, a font that has the Chinese texts and Qt's own
# Chinese translation.
needed=(libqt6svg6 fonts-noto-cjk qt6-translations-l10n)
while read -r soname; do
    # The dynamic loader is glibc's own (libc6); ldd names it by its path alone.
    [[ $soname == ld-linux* ]] && continue
    path=$(ldd "$stage/bin/ostrel" "$cli" "$module" | awk -v lib="$soname" '!found && $1 == lib { print $3; found = 1 }')
    [[ -n $path ]] || fail "cannot resolve $soname"
    owner=$(package_of "$path") || fail "no package owns $path"
    case $owner in libc6 | libstdc++6 | libgcc-s1) ;; *) needed+=("$owner") ;; esac
done < <(objdump -p "$stage/bin/ostrel" "$cli" "$module" | awk '$1 == "NEEDED" { print $2 }' | sort -u)

for package in "${needed[@]}"; do
    is_declared "$package" || fail "the package does not depend on $package (Depends: $depends)"
done
echo "installed and packaged; Depends: $depends"
