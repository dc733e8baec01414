#!/usr/bin/env bash
# Installs a built tree into a staging folder and builds the .deb from it, then checks what a user's desktop
# and apt would see: a valid .desktop entry, the icon, binaries that start (ostrel-cli with no display and no GUI
# library), the manual page, and declared runtime packages.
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

icon=$stage/share/icons/hicolor/scalable/apps/ostrel.svg
[[ -f $icon ]] || fail "no icon under the hicolor theme"
grep -q '<svg' "$icon" || fail "installed icon is not an SVG"

# The window waits for the user, so a sound start is one still running after a second: timeout's 124.
# -k makes sure nothing outlives the test even if the program ignores SIGTERM.
[[ -x $stage/bin/ostrel ]] || fail "no installed binary"
status=0
(cd "$work" && QT_QPA_PLATFORM=offscreen timeout -k 3 1.5 "$stage/bin/ostrel" >"$work/run.log" 2>&1) || status=$?
[[ $status -eq 124 ]] || {
    cat "$work/run.log" >&2
    fail "installed binary exited with status $status instead of running"
}

# The command line beside it: it starts with no display at all, loads no GUI library, and has its manual page.
cli=$stage/bin/ostrel-cli
[[ -x $cli ]] || fail "no installed ostrel-cli"
version=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" --version) || fail "ostrel-cli --version failed"
[[ $version == "ostrel-cli "* ]] || fail "ostrel-cli --version printed '$version'"
if objdump -p "$cli" | awk '$1 == "NEEDED" { print $2 }' | grep -E 'libQt6(Gui|Widgets)' >/dev/null; then
    fail "ostrel-cli links a GUI library"
fi
man_page=$stage/share/man/man1/ostrel-cli.1.gz
[[ -f $man_page ]] || fail "no ostrel-cli manual page"
zcat "$man_page" | grep '^\.TH "ostrel-cli" "1"' >/dev/null || fail "the manual page is not a man(7) page for ostrel-cli"

"$cpack_cmd" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >/dev/null
debs=("$work"/package/ostrel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single ostrel_*.deb"
dpkg-deb --info "${debs[0]}" >"$work/info" || fail "dpkg-deb cannot read the package"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
[[ -n $depends ]] || fail "the package declares no Depends"
dpkg-deb --contents "${debs[0]}" | grep '\./usr/bin/ostrel$' >/dev/null || fail "the package holds no /usr/bin/ostrel" # no -q: an early exit would break the pipe
dpkg-deb --contents "${debs[0]}" >"$work/contents"
grep '\./usr/bin/ostrel-cli$' "$work/contents" >/dev/null || fail "the package holds no /usr/bin/ostrel-cli"
grep '\./usr/share/man/man1/ostrel-cli\.1\.gz$' "$work/contents" >/dev/null || fail "the package holds no manual page"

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
# Two needs are invisible to the linker: the SVG icon plugin and a font that has the Chinese texts.
needed=(libqt6svg6 fonts-noto-cjk)
while read -r soname; do
    path=$(ldd "$stage/bin/ostrel" "$cli" | awk -v lib="$soname" '!found && $1 == lib { print $3; found = 1 }')
    [[ -n $path ]] || fail "cannot resolve $soname"
    owner=$(package_of "$path") || fail "no package owns $path"
    case $owner in libc6 | libstdc++6 | libgcc-s1) ;; *) needed+=("$owner") ;; esac
done < <(objdump -p "$stage/bin/ostrel" "$cli" | awk '$1 == "NEEDED" { print $2 }' | sort -u)

for package in "${needed[@]}"; do
    is_declared "$package" || fail "the package does not depend on $package (Depends: $depends)"
done
echo "installed and packaged; Depends: $depends"
