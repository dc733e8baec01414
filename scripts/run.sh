#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what Ostrel needs, builds a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF
cmake --build build-release --target ostrel
exec ./build-release/ostrel
