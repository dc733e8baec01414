#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# wine-run.sh PREFIX WINEPREFIX PROGRAM [ARGS...]: runs a cross-built Windows program under Wine, finding the DLLs
# of the Windows prefix and of MinGW, and Qt's plugins, without installing anything. ctest's emulator for the
# Windows build.
set -euo pipefail
prefix="$1" wine_prefix="$2"
shift 2

# Wine's drive Z: is the Linux root.
windows_path() { local path="${1//\//\\}"; echo "Z:$path"; }

dll_folders=("$prefix/bin" "$prefix/lib" /usr/x86_64-w64-mingw32/lib "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")")
wine_path=""
for folder in "${dll_folders[@]}"; do
    wine_path+="$(windows_path "$folder");"
done

export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEPATH="$wine_path"
# No menu entries on the Linux desktop, no Mono or Gecko installer dialogs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export QT_PLUGIN_PATH="$(windows_path "$prefix/plugins")"
exec wine "$@"
