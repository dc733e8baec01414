#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Ostrel for Windows on Debian 12 and tests it under Wine: makes the toolchain prefix when it is missing
# (scripts/windows-toolchain.sh, about an hour on two cores), cross-builds, runs the core's tests under Wine, writes
# the portable zip and the installer into dist/windows/ and checks both under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# The toolchain shows its progress and failures on stderr and prints only the prefix on stdout.
if ! prefix="$(bash scripts/windows-toolchain.sh)"; then
    echo "windows.sh: the Windows toolchain could not be built; its messages are above" >&2
    exit 1
fi
build="$PWD/build-win"
packages="$PWD/dist/windows"
wine_prefix="$build/wine"

export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
if [[ ! -f "$wine_prefix/system.reg" ]]; then
    mkdir -p "$build"
    WINEPREFIX="$wine_prefix" wineboot -i >/dev/null 2>&1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DOSTREL_WIN_PREFIX="$prefix" -DOSTREL_BUILD_BENCH=OFF -DOSTREL_PACKAGE_DIR="$packages" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tests/windows/wine-run.sh;$prefix;$wine_prefix"
cmake --build "$build"

# One Wine server for the whole run, instead of one started per test program, with Wine's own services started
# here: a service started by a test would hold that test's output open, and ctest would wait for it. The server that
# made a new prefix lingers a few seconds, longer than a build from a warm compiler cache takes, and a second one
# cannot start beside it: it is waited for first.
WINEPREFIX="$wine_prefix" wineserver -w
WINEPREFIX="$wine_prefix" wineserver -p
trap 'WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true' EXIT
WINEPREFIX="$wine_prefix" wineboot </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --timeout 600
rm -rf "$packages/_CPack_Packages"
ls -l "$packages"/ostrel-*
