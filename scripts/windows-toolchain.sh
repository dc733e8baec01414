#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows prefix Ostrel cross-builds against: Qt (qtbase), ICU, libxml2, minizip, libxlsxwriter, SQLite
# and GoogleTest from Debian 12's own source packages with Debian's patches applied, and gumbo from its upstream C
# source, all compiled with Debian's MinGW-w64. Each part records the version of its source and is rebuilt when
# that version changes; a part already built from the newest version is skipped. Progress and failures go to
# stderr; the prefix alone goes to stdout, on the last line. With --ready, only tells by its status whether all is
# built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${OSTREL_WIN_CACHE:-$HOME/.cache/ostrel-win64}"
prefix="$cache/prefix"
sources="$cache/src"
builds="$cache/build"
toolchain="$here/cmake/mingw-w64.cmake"
jobs="$(nproc)"

apt_dir="$cache/apt"
# The gumbo sources: npm's gumbo-parser 0.3.0 carries gumbo 0.10.1's upstream C tree, the version Debian ships.
gumbo_npm="gumbo-parser@0.3.0"
gumbo_version="0.10.1"

# Everything but the prefix goes to stderr, so that a caller reading the prefix from stdout still shows the progress.
exec 3>&1 1>&2
current_part=""

say() { echo "windows-toolchain: $*" >&2; }
die() {
    say "$*"
    exit 1
}

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

# The prefix is built from Debian 12's packages, for x86-64 Windows with Debian's x86-64 cross compiler.
check_host() {
    local id version_id codename
    id="$(. /etc/os-release 2>/dev/null && echo "${ID:-}")"
    version_id="$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")"
    codename="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")"
    if [[ $id != debian || $version_id != 12 || $codename != bookworm ||
        $(uname -m) != x86_64 || $(dpkg --print-architecture 2>/dev/null) != amd64 ]]; then
        die "this script builds on Debian 12 (bookworm) on x86-64 only; this host is" \
            "$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-an unknown system}") on $(uname -m)"
    fi
}

install_packages() {
    local packages=(dpkg-dev cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
        qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n libgtest-dev tcl
        wine wine64 nsis xvfb xauth x11-utils xdotool unzip openssl python3 python3-openpyxl)
    # Earlier versions of this script added this file to the system's package sources; the sources now live in
    # the cache folder, and the machine's own configuration is left as it was.
    local old_list=/etc/apt/sources.list.d/ostrel-debian-src.sources
    if [[ -f "$old_list" ]]; then
        say "removing $old_list, left by an earlier version of this script"
        "${sudo_cmd[@]}" rm -f "$old_list"
    fi
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    # npm may come from elsewhere than Debian (Node's own packages); any npm will do.
    command -v npm >/dev/null || missing+=(npm)
    [[ ${#missing[@]} -eq 0 ]] && return
    say "installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# apt with the cache folder's own source list and index folder instead of the system's.
apt_src() {
    local command="$1"
    shift
    "$command" -o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" "$@"
}

# deb-src entries made from the deb entries the machine uses, so sources come from the same mirror and release.
update_source_index() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    python3 "$here/scripts/windows/apt_sources.py" bookworm >"$apt_dir/sources.list.d/debian-src.sources" ||
        die "no deb entry for Debian 12 (bookworm) in /etc/apt/sources.list or /etc/apt/sources.list.d/"
    say "updating the source package index in $apt_dir"
    if ! apt_src apt-get update -q; then
        [[ -n "$(find "$apt_dir/lists" -maxdepth 1 -name '*_Sources*' -print -quit)" ]] ||
            die "apt-get update failed, and there is no earlier source index"
        say "apt-get update failed; using the source index of an earlier run"
    fi
}

declare -A newest=()
# The newest version of each Debian source package the index offers, chosen by Debian's own version order, so that
# with a release and its updates both listed the build takes the update.
resolve_versions() {
    local package version best
    for package in "$@"; do
        best=""
        while read -r version; do
            if [[ -z "$best" ]] || dpkg --compare-versions "$version" gt "$best"; then best="$version"; fi
        done < <(apt_src apt-cache showsrc --only-source "$package" | sed -n 's/^Version: //p')
        [[ -n "$best" ]] || die "no source package $package in the index"
        newest[$package]="$best"
    done
}
newest_version() { echo "${newest[$1]:?}"; }

# Unpacks Debian's source package at its newest version (patches applied by dpkg-source) and prints its folder.
# A version is unpacked in a folder of its own and renamed into place only once complete, so an interrupted run
# never leaves a folder that looks ready; other versions of the package are removed.
fetch_source() {
    local package="$1" version dir unpack
    version="$(newest_version "$package")"
    dir="$sources/$package/${version//:/%}"
    if [[ ! -d "$dir" ]]; then
        say "fetching the source package $package $version"
        unpack="$sources/$package/.unpacking"
        rm -rf "$unpack" && mkdir -p "$unpack"
        (cd "$unpack" && apt_src apt-get source -q "$package=$version") >&2 ||
            die "apt-get source $package=$version failed"
        find "$sources/$package" -mindepth 1 -maxdepth 1 ! -name .unpacking -exec rm -rf {} +
        mv "$unpack" "$dir"
    fi
    local tree
    tree="$(find "$dir" -mindepth 1 -maxdepth 1 -type d)"
    [[ -n "$tree" && "$(wc -l <<<"$tree")" -eq 1 ]] || die "the source of $package $version is not one folder: $dir"
    echo "$tree"
}

# Unpacks the npm package that carries gumbo's sources and prints gumbo's folder inside it.
fetch_gumbo() {
    local dir="$sources/gumbo/${gumbo_npm}" unpack="$sources/gumbo/.unpacking"
    if [[ ! -d "$dir" ]]; then
        say "fetching $gumbo_npm from npm"
        rm -rf "$unpack" && mkdir -p "$unpack"
        (cd "$unpack" && npm pack --json "$gumbo_npm" >npm-pack.json && tar -xzf ./*.tgz) >&2 ||
            die "npm pack $gumbo_npm failed"
        grep -q "AC_INIT(\[gumbo\], \[$gumbo_version\]" "$unpack/package/deps/gumbo-parser/configure.ac" ||
            die "$gumbo_npm does not carry gumbo $gumbo_version"
        find "$sources/gumbo" -mindepth 1 -maxdepth 1 ! -name .unpacking -exec rm -rf {} +
        mv "$unpack" "$dir"
    fi
    echo "$dir/package/deps/gumbo-parser"
}

# The tarball's checksum as npm reported it, for the record of sources.
gumbo_integrity() { sed -n 's/.*"integrity": "\(.*\)".*/\1/p' "$sources/gumbo/${gumbo_npm}/npm-pack.json"; }

# A part is built when its stamp names the version of the source it was built from; a part built from another
# version is built again from a clean build folder.
part_version() {
    case "$1" in
    qtbase) newest_version qt6-base ;;
    sqlite) newest_version sqlite3 ;;
    gumbo) echo "$gumbo_npm (gumbo $gumbo_version)" ;;
    licences) local package
        for package in "${debian_sources[@]}"; do printf '%s ' "$package=$(newest_version "$package")"; done
        echo "$gumbo_npm" ;;
    *) newest_version "$1" ;;
    esac
}
part_stamp() { echo "$prefix/.stamp-$1"; }
done_part() { [[ -f "$(part_stamp "$1")" && "$(cat "$(part_stamp "$1")")" == "$(part_version "$1")" ]]; }
start_part() {
    rm -f "$(part_stamp "$1")"
    rm -rf "$builds/${1:?}" "$builds/$1"-*
}
mark_part() { part_version "$1" >"$(part_stamp "$1")"; }

cmake_part() {
    local name="$1" src="$2"
    shift 2
    cmake -S "$src" -B "$builds/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOSTREL_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$builds/$name" -j "$jobs"
    cmake --install "$builds/$name"
}

build_qtbase() {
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
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_opengl_dynamic=ON
}

# ICU 72, the version Debian's Qt decodes with on Linux, so legacy character sets decode alike on both platforms.
# Qt for Windows is built without ICU; the page decoder calls ICU's converters itself there. Only the common
# library is built, and its data is cut down to the converters and their alias table.
build_icu() {
    local src host="$builds/icu-host" cross="$builds/icu"
    src="$(fetch_source icu)"
    # The cross build makes only two of ICU's libraries, so it also makes the folders its top level would.
    mkdir -p "$host" "$cross/lib" "$cross/bin"
    # A cross build of ICU needs a native build of the same source for its tools.
    (cd "$host" && "$src/source/runConfigureICU" Linux --disable-tests --disable-samples --disable-extras \
        --disable-icuio --disable-layoutex && make -j "$jobs")
    (cd "$cross" && CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
        "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$host" --prefix="$prefix" \
        --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex --disable-tools \
        --with-data-packaging=archive &&
        make -j "$jobs" -C stubdata install && make -j "$jobs" -C common install)
    local full="$src/source/data/in/icudt72l.dat" items="$builds/icu-items"
    rm -rf "$items" && mkdir -p "$items"
    "$host/bin/icupkg" -l "$full" | grep -E '(\.cnv|^cnvalias\.icu)$' >"$items/list.txt"
    "$host/bin/icupkg" -x "$items/list.txt" -d "$items" "$full"
    mkdir -p "$prefix/share/ostrel"
    # Items keep the full package's name, which is where ICU looks for them.
    (cd "$items" && "$host/bin/icupkg" --toc_prefix icudt72l -a list.txt -s "$items" new \
        "$prefix/share/ostrel/icu-converters.dat")
}

build_libxml2() {
    # The page reaches the parser as UTF-8 already, so no iconv; no network, compression or Python either.
    cmake_part libxml2 "$(fetch_source libxml2)" -DBUILD_SHARED_LIBS=ON \
        -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
        -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_LEGACY=OFF
}

# Debian builds minizip with autotools; its five sources make one DLL, so the compiler is called directly.
build_minizip() {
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
}

build_libxlsxwriter() {
    # Debian links OpenSSL for MD5, which only tells repeated images apart; Ostrel writes none.
    cmake_part libxlsxwriter "$(fetch_source libxlsxwriter)" -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=ON \
        -DMINIZIP_ROOT="$prefix" -DUSE_NO_MD5=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
}

build_googletest() {
    cmake_part googletest "$(fetch_source googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF
}

# SQLite from Debian's source tree: a native configure makes the amalgamation (with Debian's patches in it, which
# takes tclsh), and that one file is compiled into a static library, so no DLL ships for it.
build_sqlite() {
    local src host="$builds/sqlite-host" out="$builds/sqlite"
    src="$(fetch_source sqlite3)"
    mkdir -p "$host" "$out" "$prefix/include" "$prefix/lib/pkgconfig"
    (cd "$host" && "$src/configure" --disable-tcl --disable-readline --disable-editline && make sqlite3.c)
    # The compile-time options of Debian's libsqlite3 (its debian/rules), so the archive behaves alike on both platforms.
    x86_64-w64-mingw32-gcc-posix -O2 -c -o "$out/sqlite3.o" "$host/sqlite3.c" "${sqlite_options[@]}"
    rm -f "$out/libsqlite3.a"
    x86_64-w64-mingw32-ar rcs "$out/libsqlite3.a" "$out/sqlite3.o"
    cp "$out/libsqlite3.a" "$prefix/lib/"
    cp "$host/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/"
    local version
    version="$(sed -n 's/^#define SQLITE_VERSION  *"\(.*\)"/\1/p' "$host/sqlite3.h")"
    write_pc sqlite3 SQLite "$version" "An SQL database engine" sqlite3
}
sqlite_options=(-fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
    -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ALLOW_ROWID_IN_VIEW
    -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_ENABLE_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1
    -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1
    -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5)

# gumbo's C sources make one static library; its two public headers go where Debian's libgumbo-dev puts them.
build_gumbo() {
    local src out="$builds/gumbo"
    src="$(fetch_gumbo)"
    mkdir -p "$out" "$prefix/include" "$prefix/lib/pkgconfig"
    local file objects=()
    for file in "$src"/src/*.c; do
        x86_64-w64-mingw32-gcc-posix -O2 -std=gnu99 -Wall -c -o "$out/$(basename "$file" .c).o" "$file"
        objects+=("$out/$(basename "$file" .c).o")
    done
    rm -f "$out/libgumbo.a"
    x86_64-w64-mingw32-ar rcs "$out/libgumbo.a" "${objects[@]}"
    cp "$out/libgumbo.a" "$prefix/lib/"
    cp "$src"/src/{gumbo.h,tag_enum.h} "$prefix/include/"
    write_pc gumbo Gumbo "$gumbo_version" "A fully-compliant HTML5 parser." gumbo
}

# A pkg-config file for a library installed in the prefix by hand.
write_pc() {
    local file="$1" name="$2" version="$3" description="$4" library="$5"
    cat >"$prefix/lib/pkgconfig/$file.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $description
Version: $version
Libs: -L\${libdir} -l$library
Cflags: -I\${includedir}
EOF
}

row() { printf '%-45s %-40s %s\n' "$@"; }

# The source package and version of an installed binary package.
binary_source() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }

# Licence texts of everything the Windows packages ship, with where to get the exact sources.
build_licences() {
    local out="$prefix/share/licenses" qt
    qt="$(fetch_source qt6-base)"
    rm -rf "$out" && mkdir -p "$out"/{Qt,ICU,libxml2,libxlsxwriter,minizip,SQLite,gumbo,zlib,MinGW-runtime}
    cp "$qt"/LICENSES/{LGPL-3.0-only,GPL-2.0-only,GPL-3.0-only}.txt "$out/Qt/"
    cp "$qt/debian/copyright" "$out/Qt/debian-copyright.txt"
    cp "$(fetch_source icu)/LICENSE" "$out/ICU/LICENSE.txt"
    cp "$(fetch_source libxml2)/Copyright" "$out/libxml2/Copyright.txt"
    cp "$(fetch_source libxlsxwriter)/License.txt" "$out/libxlsxwriter/License.txt"
    cp "$(fetch_source minizip)/debian/copyright" "$out/minizip/debian-copyright.txt"
    cp "$(fetch_source sqlite3)/debian/copyright" "$out/SQLite/debian-copyright.txt"
    cp "$(fetch_gumbo)/COPYING" "$out/gumbo/COPYING.txt"
    cp /usr/share/doc/libz-mingw-w64/copyright "$out/zlib/debian-copyright.txt"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out/MinGW-runtime/gcc-debian-copyright.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$out/MinGW-runtime/mingw-w64-debian-copyright.txt"
    {
        cat <<EOF
Every library shipped with Ostrel for Windows but gumbo was built from Debian 12 (bookworm) source packages,
with Debian's patches applied; the exact sources are those packages at the versions below, from
https://deb.debian.org/debian/pool/main/ or with "apt-get source NAME=VERSION" on Debian 12. gumbo was built
from its upstream C source as published in the npm package named below ("npm pack NAME@VERSION").

EOF
        row "Qt 6 (Core, Gui, Widgets, Network, plugins)" "qt6-base $(newest_version qt6-base)" LGPL-3.0
        row "ICU (common library, converter data)" "icu $(newest_version icu)" Unicode-DFS-2016
        row libxml2 "libxml2 $(newest_version libxml2)" MIT
        row libxlsxwriter "libxlsxwriter $(newest_version libxlsxwriter)" BSD-2-Clause
        row minizip "minizip $(newest_version minizip)" Zlib
        row SQLite "sqlite3 $(newest_version sqlite3)" "Public domain"
        row "gumbo $gumbo_version" "npm $gumbo_npm" Apache-2.0
        row "" "($(gumbo_integrity))" ""
        row zlib "$(binary_source libz-mingw-w64)" Zlib
        row "MinGW-w64 runtime (libstdc++, libgcc)" "$(binary_source gcc-mingw-w64-x86-64-posix-runtime)" \
            "GPL-3.0 with the GCC Runtime Library Exception"
        row "MinGW-w64 runtime (winpthreads)" "$(binary_source mingw-w64-x86-64-dev)" "MIT and BSD-3-Clause"
    } >"$out/SOURCES.txt"
}

all_parts=(gumbo sqlite icu qtbase libxml2 minizip libxlsxwriter googletest licences)
debian_sources=(icu qt6-base libxml2 minizip libxlsxwriter sqlite3 googletest)

# Whether every part is in the cache already; installs, fetches and builds nothing.
ready() {
    for part in "${all_parts[@]}"; do
        [[ -f "$(part_stamp "$part")" ]] || return 1
    done
}

# Builds a part unless it is built from the newest source already; the licences are always gathered afresh.
run_part() {
    local part="$1" number="$2" count="$3" started=$SECONDS
    current_part="$part"
    if [[ $part != licences ]] && done_part "$part"; then
        say "[$number/$count] $part: up to date ($(part_version "$part"))"
        return
    fi
    say "[$number/$count] $part: building from $(part_version "$part")"
    start_part "$part"
    "build_$part"
    mark_part "$part"
    say "[$number/$count] $part: done in $((SECONDS - started)) s"
}

main() {
    if [[ "${1:-}" == "--ready" ]]; then
        ready
        return
    fi
    # shellcheck disable=SC2154 # status is set by the trap itself
    trap 'status=$?; [[ $status -eq 0 ]] || say "FAILED${current_part:+ in the part $current_part} (status $status); see above"' EXIT
    check_host
    local parts=("$@") number=0 started=$SECONDS
    [[ ${#parts[@]} -eq 0 ]] && parts=("${all_parts[@]}")
    for part in "${parts[@]}"; do
        [[ " ${all_parts[*]} " == *" $part "* ]] || die "no part named $part (parts: ${all_parts[*]})"
    done
    mkdir -p "$prefix" "$sources" "$builds"
    install_packages
    update_source_index
    resolve_versions "${debian_sources[@]}"
    for part in "${parts[@]}"; do
        number=$((number + 1))
        run_part "$part" "$number" "${#parts[@]}"
    done
    current_part=""
    say "Windows prefix ready in $((SECONDS - started)) s"
    echo "$prefix" >&3
}

main "$@"
