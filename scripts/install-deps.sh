#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages Ostrel needs; "test" adds what the test suite needs.
# Works as root or through sudo, skips what is already there, and can be run again.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6svg6 libxml2-dev libxlsxwriter-dev libminizip-dev fonts-noto-cjk
    qt6-translations-l10n scdoc libgumbo-dev libsqlite3-dev unicode-data python3)
if [[ "${1:-}" == "test" ]]; then
    # libclang-rt-14-dev for one header, FuzzedDataProvider.h, with which the fuzz corpus replays read their input;
    # xdotool moves the real pointer, and the AT-SPI packages let a test hear the window as a screen reader does;
    # poppler-utils turns a printed workbook page into a picture whose colours a test checks.
    packages+=(ccache libgtest-dev libbenchmark-dev libclang-rt-14-dev python3 python3-openpyxl openssl xvfb xauth x11-utils
        desktop-file-utils libreoffice-calc-nogui appstream python3-html5lib poppler-utils
        xdotool dbus-daemon at-spi2-core python3-pyatspi)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
