#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the suite needs, builds everything and runs the whole suite through ctest, then builds the suite
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs it once more.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# Later runs on the same machine, CI's among them, reuse what an earlier run compiled: paths are taken relative to
# the clone, so one clone's cache serves another's.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300 -j2

# Any report fails the run: UBSan stops at its first, ASan always does, LSan fails the exit status. The environment is
# set before building, since test discovery runs each binary too. Unoptimised, as it builds faster than it would run
# slower. The package check is left to the run above: a sanitized binary needs the sanitizer runtimes, which the
# package rightly does not declare.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_BUILD_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2 -E '^install_and_package$'

# The Windows build and its tests under Wine, when this machine has the toolchain prefix; building that takes about
# an hour, more than a fresh machine's test run may, so it is never started from here.
if bash scripts/windows-toolchain.sh --ready; then
    bash scripts/windows.sh
else
    echo "Windows tests skipped: no Windows toolchain in ${OSTREL_WIN_CACHE:-~/.cache/ostrel-win64} (bash scripts/windows.sh builds it, then runs them)."
fi
