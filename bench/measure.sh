#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures every figure of the table in bench/README.md: the stage benchmarks, the whole job as a process (time and
# peak memory) and start-up to first paint, offscreen and under Xvfb.
# Usage: bash bench/measure.sh [BUILD_DIR]   (a Release build; default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
bin=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "== load: $(uptime)"
echo "== stages (median of 5 runs, warm, in one process)"
"$bin/ostrel-bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median

echo "== whole job as a process"
mkdir -p "$work/out"
for trains in 600 10000; do
    "$bin/ostrel-make-page" "$trains" utf8 "$work/page-$trains.html"
    run=("$build/ostrel-cli" --quiet --page "$work/page-$trains.html" -o "$work/out" 武汉)
    if command -v hyperfine >/dev/null; then
        hyperfine -N --warmup 3 --runs 20 --style basic "${run[*]}" 2>/dev/null | grep -E "Time|Range"
    fi
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f "%e %M" "${run[@]}" 2>&1 | tail -1
    done | awk -v t="$trains" '{s[NR]=$1; m=($2>m)?$2:m} END {printf "%s trains: peak memory %.1f MB\n", t, m/1024}'
done
if command -v hyperfine >/dev/null; then
    echo "-- the same binary doing nothing (usage error), the floor of any run:"
    hyperfine -N --warmup 3 --runs 20 --style basic -i "$build/ostrel-cli" 2>/dev/null | grep -E "Time|Range"
fi

echo "== start-up to first paint (median of 9 runs, ms)"
for _ in $(seq 9); do QT_QPA_PLATFORM=offscreen "$bin/ostrel-startup" 2>/dev/null; done | median | sed 's/^/offscreen: /'
if command -v xvfb-run >/dev/null; then
    for _ in $(seq 9); do env -u QT_QPA_PLATFORM xvfb-run -a "$bin/ostrel-startup" 2>/dev/null; done | median | sed 's/^/xvfb: /'
fi
