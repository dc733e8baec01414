#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows prefix Ostrel cross-builds against: Qt (qtbase), ICU, libxml2, minizip, libxlsxwriter and
# GoogleTest, all from Debian 12's own source packages with Debian's patches applied, compiled with Debian's MinGW-w64.
# Nothing is fetched from anywhere but Debian. Each part is skipped when its stamp is already in the cache, so a second
# run does nothing. Prints the prefix on its last line; with --ready, only tells by its status whether all is built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${OSTREL_WIN_CACHE:-$HOME/.cache/ostrel-win64}"
prefix="$cache/prefix"
sources="$cache/src"
builds="$cache/build"
toolchain="$here/cmake/mingw-w64.cmake"
jobs="$(nproc)"

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

install_packages() {
    local packages=(dpkg-dev cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
        qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n libgtest-dev
        wine wine64 nsis xvfb xauth x11-utils xdotool unzip openssl python3 python3-openpyxl)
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

# ICU 72, the version Debian's Qt decodes with on Linux, so legacy character sets decode alike on both platforms.
# Qt for Windows is built without ICU; the page decoder calls ICU's converters itself there. Only the common
# library is built, and its data is cut down to the converters and their alias table.
build_icu() {
    done_part icu && return
    local src host="$builds/icu-host" cross="$builds/icu"
    src="$(fetch_source icu)"
    # The cross build makes only two of ICU's libraries, so it also makes the folders its top level would.
    mkdir -p "$host" "$cross/lib" "$cross/bin"
    # A cross build of ICU needs a native build of the same source for its tools.
    (cd "$host" && "$src/source/runConfigureICU" Linux --disable-tests --disable-samples --disable-extras \
        --disable-icuio --disable-layoutex >/dev/null && make -j "$jobs" >/dev/null)
    (cd "$cross" && CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
        "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$host" --prefix="$prefix" \
        --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex --disable-tools \
        --with-data-packaging=archive >/dev/null &&
        make -j "$jobs" -C stubdata install >/dev/null && make -j "$jobs" -C common install >/dev/null)
    local full="$src/source/data/in/icudt72l.dat" items="$builds/icu-items"
    rm -rf "$items" && mkdir -p "$items"
    "$host/bin/icupkg" -l "$full" | grep -E '(\.cnv|^cnvalias\.icu)$' >"$items/list.txt"
    "$host/bin/icupkg" -x "$items/list.txt" -d "$items" "$full"
    mkdir -p "$prefix/share/ostrel"
    # Items keep the full package's name, which is where ICU looks for them.
    (cd "$items" && "$host/bin/icupkg" --toc_prefix icudt72l -a list.txt -s "$items" new \
        "$prefix/share/ostrel/icu-converters.dat")
    mark_part icu
}

build_libxml2() {
    done_part libxml2 && return
    # The page reaches the parser as UTF-8 already, so no iconv; no network, compression or Python either.
    cmake_part libxml2 "$(fetch_source libxml2)" -DBUILD_SHARED_LIBS=ON \
        -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
        -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_LEGACY=OFF
    mark_part libxml2
}

# Debian builds minizip with autotools; its five sources make one DLL, so the compiler is called directly.
build_minizip() {
    done_part minizip && return
    local src out="$builds/minizip"
    src="$(fetch_source minizip)"
    mkdir -p "$out" "$prefix/include/minizip" "$prefix/lib/pkgconfig" "$prefix/bin"
    x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$out/libminizip-1.dll" \
        "$src"/{ioapi,mztools,unzip,zip,iowin32}.c -Wl,--out-implib,"$out/libminizip.dll.a" -lz
    cp "$out/libminizip-1.dll" "$prefix/bin/"
    cp "$out/libminizip.dll.a" "$prefix/lib/"
    cp "$src"/{crypt,ioapi,mztools,unzip,zip,iowin32}.h "$prefix/include/minizip/"
    # libxlsxwriter's find module reads zlib's version beside minizip's headers, where Debian has them.
    ln -sf /usr/x86_64-w64-mingw32/include/zlib.h /usr/x86_64-w64-mingw32/include/zconf.h "$prefix/include/"
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|$prefix|; s|@libdir@|$prefix/lib|; s|@includedir@|$prefix/include|" \
        -e "s|@PACKAGE_VERSION@|1.1|" "$src/minizip.pc.in" >"$prefix/lib/pkgconfig/minizip.pc"
    mark_part minizip
}

build_libxlsxwriter() {
    done_part libxlsxwriter && return
    # Debian links OpenSSL for MD5, which only tells repeated images apart; Ostrel writes none.
    cmake_part libxlsxwriter "$(fetch_source libxlsxwriter)" -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=ON \
        -DMINIZIP_ROOT="$prefix" -DUSE_NO_MD5=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
    mark_part libxlsxwriter
}

build_googletest() {
    done_part googletest && return
    cmake_part googletest "$(fetch_source googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF
    mark_part googletest
}

# The version of a Debian source package unpacked here, or of the source of an installed binary package.
source_version() { basename "$(ls "$sources/$1"_*.dsc)" .dsc | cut -d_ -f2; }
binary_source() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }

# Licence texts of everything the Windows packages ship, with where to get the exact sources.
build_licences() {
    local out="$prefix/share/licenses" qt
    qt="$(fetch_source qt6-base)"
    rm -rf "$out" && mkdir -p "$out"/{Qt,ICU,libxml2,libxlsxwriter,minizip,zlib,MinGW-runtime}
    cp "$qt"/LICENSES/{LGPL-3.0-only,GPL-2.0-only,GPL-3.0-only}.txt "$out/Qt/"
    cp "$qt/debian/copyright" "$out/Qt/debian-copyright.txt"
    cp "$(fetch_source icu)/LICENSE" "$out/ICU/LICENSE.txt"
    cp "$(fetch_source libxml2)/Copyright" "$out/libxml2/Copyright.txt"
    cp "$(fetch_source libxlsxwriter)/License.txt" "$out/libxlsxwriter/License.txt"
    cp "$(fetch_source minizip)/debian/copyright" "$out/minizip/debian-copyright.txt"
    cp /usr/share/doc/libz-mingw-w64/copyright "$out/zlib/debian-copyright.txt"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out/MinGW-runtime/gcc-debian-copyright.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$out/MinGW-runtime/mingw-w64-debian-copyright.txt"
    cat >"$out/SOURCES.txt" <<EOF
Every library shipped with Ostrel for Windows was built from Debian 12 (bookworm) source packages, with
Debian's patches applied; the exact sources are those packages, from https://deb.debian.org/debian/pool/main/
or with "apt-get source NAME=VERSION" on Debian 12.

Qt 6 (Core, Gui, Widgets, Network, plugins)  qt6-base $(source_version qt6-base)  LGPL-3.0
ICU (common library, converter data)         icu $(source_version icu)  Unicode-DFS-2016
libxml2                                      libxml2 $(source_version libxml2)  MIT
libxlsxwriter                                libxlsxwriter $(source_version libxlsxwriter)  BSD-2-Clause
minizip                                      minizip $(source_version minizip)  Zlib
zlib                                         $(binary_source libz-mingw-w64)  Zlib
MinGW-w64 runtime (libstdc++, libgcc)        $(binary_source gcc-mingw-w64-x86-64-posix-runtime)  GPL-3.0 with the GCC Runtime Library Exception
MinGW-w64 runtime (winpthreads)              $(binary_source mingw-w64-x86-64-dev)  MIT and BSD-3-Clause
EOF
}

all_parts=(icu qtbase libxml2 minizip libxlsxwriter googletest licences)

# Whether every part is in the cache already; installs and builds nothing.
ready() {
    for part in "${all_parts[@]}"; do
        [[ $part == licences ]] && part_file="$prefix/share/licenses/SOURCES.txt" || part_file="$prefix/.stamp-$part"
        [[ -f "$part_file" ]] || return 1
    done
}

main() {
    if [[ "${1:-}" == "--ready" ]]; then
        ready
        return
    fi
    local started=$SECONDS
    mkdir -p "$prefix" "$sources" "$builds"
    install_packages
    local parts=("$@")
    [[ ${#parts[@]} -eq 0 ]] && parts=("${all_parts[@]}")
    for part in "${parts[@]}"; do "build_$part"; done
    echo "Windows prefix ready in $((SECONDS - started)) s" >&2
    echo "$prefix"
}

main "$@"
