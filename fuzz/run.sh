#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds one fuzz target with clang and runs it for a number of seconds at low priority, one process.
#   bash fuzz/run.sh TARGET SECONDS [extra libFuzzer flags]    (TARGET: fuzz/TARGET_fuzzer.cpp)
# New inputs go to build-fuzz/corpus/TARGET (seeded from fuzz/corpus/TARGET); a crashing input to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?target: page, plain_page, duplicates, workbook, workbook_reader, packed_records, retry_after, station_list or routes}"
seconds="${2:?seconds}"
shift 2
build=build-fuzz

if [[ ! -f $build/CMakeCache.txt ]]; then
    CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOSTREL_BUILD_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF
fi
nice -n 19 cmake --build $build --target "${target}_fuzzer"

corpus=$build/corpus/$target
findings=$build/findings/$target/
mkdir -p "$corpus" "$findings"
cp -n fuzz/corpus/"$target"/* "$corpus"/
max_len=4096
[[ $target == page || $target == plain_page || $target == workbook_reader ]] && max_len=65536
# The readers of files from elsewhere must stay small whatever the file: a few KB that grow into gigabytes are a
# finding, not a slow run.
memory_limit=2048
[[ $target == workbook_reader || $target == packed_records ]] && memory_limit=512
# The workbook target writes real files; memory-backed ones make it several times faster.
[[ $target == workbook && -d /dev/shm ]] && export TMPDIR=/dev/shm

# A target's dictionary of tokens, when it has one, steers mutations to the markup that matters.
[[ -f fuzz/$target.dict ]] && set -- -dict="fuzz/$target.dict" "$@"

# A smaller quarantine keeps the deflate buffers of the workbook target from faulting in fresh pages every run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec nice -n 19 "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=$max_len -timeout=30 \
    -rss_limit_mb=$memory_limit -malloc_limit_mb=$memory_limit -print_final_stats=1 -artifact_prefix="$findings" "$@" "$corpus"
