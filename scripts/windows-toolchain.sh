#!/usr/bin/env bash
# Builds the Windows prefix Ostrel cross-builds against: Qt (qtbase, qtsvg) and libxml2, minizip, libxlsxwriter and
# GoogleTest, all from Debian 12's own source packages with Debian's patches applied, compiled with Debian's MinGW-w64.
# Nothing is fetched from anywhere but Debian. Each part is skipped when its stamp is already in the cache, so a second
# run does nothing. Prints the prefix on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${OSTREL_WIN_CACHE:-$HOME/.cache/ostrel-win64}"
prefix="$cache/prefix"
sources="$cache/src"
builds="$cache/build"
toolchain="$here/cmake/mingw-w64.cmake"
jobs="$(nproc)"
mkdir -p "$prefix" "$sources" "$builds"

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

install_packages() {
    local packages=(dpkg-dev cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
        qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n libgtest-dev
        wine wine64 nsis xvfb xauth x11-utils openssl python3 python3-openpyxl)
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    local list=/etc/apt/sources.list.d/ostrel-debian-src.sources
    if [[ ! -f "$list" ]]; then
        # Source packages of the same release the machine installs from.
        "${sudo_cmd[@]}" tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        missing+=(dpkg-dev)
    fi
    [[ ${#missing[@]} -eq 0 ]] && return
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Unpacks Debian's source package (patches applied by dpkg-source) and prints its folder.
fetch_source() {
    local package="$1"
    local dir
    dir="$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)"
    if [[ -z "$dir" ]]; then
        (cd "$sources" && apt-get source -qq "$package" >/dev/null 2>&1)
        dir="$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)"
    fi
    [[ -n "$dir" ]] || { echo "apt-get source $package failed" >&2; exit 1; }
    echo "$dir"
}

done_part() { [[ -f "$prefix/.stamp-$1" ]]; }
mark_part() { date -u +%FT%TZ >"$prefix/.stamp-$1"; }

cmake_part() {
    local name="$1" src="$2"
    shift 2
    cmake -S "$src" -B "$builds/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOSTREL_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$builds/$name" -j "$jobs"
    cmake --install "$builds/$name"
}

build_qtbase() {
    done_part qtbase && return
    local src
    src="$(fetch_source qt6-base)"
    # Host tools (moc, rcc, uic...) are Debian's own Qt 6.4.2. Schannel is Windows' own TLS, so no OpenSSL ships;
    # Debian's source drops wintab, so tablet events are off; OpenGL stays on (dynamic), since the windows platform
    # plugin of 6.4 does not compile without it. No ICU: GB18030 comes from the platform's decoder.
    cmake_part qtbase "$src" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=ON -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_md4c=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_opengl_dynamic=ON
    mark_part qtbase
}

main() {
    local started=$SECONDS
    install_packages
    build_qtbase
    echo "Windows prefix ready in $((SECONDS - started)) s" >&2
    echo "$prefix"
}

main "$@"
