#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole job (ostrel-cli --page) of two builds side by side, interleaved so that both see the same load: wall
# and CPU time (user + system) and peak memory per run, then the median of each.
# Usage: bash bench/compare.sh BEFORE_CLI AFTER_CLI MAKE_PAGE [RUNS]   (RUNS per size and build, default 15)
set -euo pipefail
before=$1 after=$2 make_page=$3 runs=${4:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "== load: $(uptime)"
for trains in 600 10000; do
    "$make_page" "$trains" utf8 "$work/page.html"
    for _ in $(seq "$runs"); do
        for build in before after; do
            cli=$before
            [ "$build" = after ] && cli=$after
            mkdir -p "$work/$build"
            /usr/bin/time -f "$build %e %U %S %M" "$cli" --quiet --page "$work/page.html" -o "$work/$build" 武汉 \
                2>>"$work/times-$trains"
        done
    done
    for build in before after; do
        wall=$(awk -v b=$build '$1 == b {print $2 * 1000}' "$work/times-$trains" | median)
        cpu=$(awk -v b=$build '$1 == b {print ($3 + $4) * 1000}' "$work/times-$trains" | median)
        peak=$(awk -v b=$build '$1 == b {print $5 / 1024}' "$work/times-$trains" | median)
        printf '%s trains, %-6s: wall %s ms, CPU %s ms, peak memory %.1f MB (medians of %s runs)\n' \
            "$trains" "$build" "$wall" "$cpu" "$peak" "$runs"
    done
done
