#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions of the whole job (ostrel-cli --page) under callgrind, which counts the same whatever else the machine
# does: with the archive off and on (the archive-on run stores a new read into a copy of an archive that already
# holds another read of the same size, as compare.sh's do), the export's share (export_schedule, inclusive), and
# ostrel-limit's, at 600 and 10,000 trains. Peak memory from /usr/bin/time, outside callgrind.
# Usage: bash bench/instructions.sh BUILD_DIR [LIMIT_BUILD_DIR]   (the limit from BUILD_DIR unless given)
set -euo pipefail
build=$1
limit_build=${2:-$1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # OUT_FILE COMMAND...: the run's total instructions
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 | awk '/refs:/ {gsub(",", "", $NF); print $NF}'
}

export_share() { # CALLGRIND_FILE: export_schedule's inclusive count (its outer overload, which calls the other)
    callgrind_annotate --inclusive=yes "$1" 2>/dev/null | awk '/ostrel::export_schedule/ {gsub(",", "", $1); print $1; exit}'
}

echo "== load: $(uptime)"
printf '| trains | job | instructions | export | peak MB |\n|---|---|---|---|---|\n'
for trains in 600 10000; do
    page=$work/page.html
    "$limit_build/bench/ostrel-make-page" "$trains" utf8 "$page"
    "$limit_build/bench/ostrel-make-page" "$trains" utf8 "$work/other.html" 0.2
    rm -rf "$work/out" "$work/seed.sqlite"* && mkdir -p "$work/out"
    OSTREL_ARCHIVE=$work/seed.sqlite "$build/ostrel-cli" --quiet --page "$work/other.html" -o "$work/out" 武汉
    for job in off on; do
        cp "$work/seed.sqlite" "$work/archive.sqlite"
        archive=off
        [ "$job" = on ] && archive=$work/archive.sqlite
        run=("$build/ostrel-cli" --quiet --page "$page" -o "$work/out" 武汉)
        total=$(OSTREL_ARCHIVE=$archive count "$work/cg.$job" "${run[@]}")
        cp "$work/seed.sqlite" "$work/archive.sqlite"
        peak=$(OSTREL_ARCHIVE=$archive /usr/bin/time -f %M "${run[@]}" 2>&1 | tail -1)
        printf '| %s | archive %s | %s | %s | %.1f |\n' "$trains" "$job" "$total" "$(export_share "$work/cg.$job")" \
            "$(echo "$peak / 1024" | bc -l)"
    done
    sizes=()
    for file in "$work/out"/*; do sizes+=("$(basename "$file")" "$(stat -c %s "$file")"); done
    printf '| %s | limit | %s | | |\n' "$trains" \
        "$(count "$work/cg.limit" "$limit_build/bench/ostrel-limit" "$page" "$work/out" "${sizes[@]}")"
done
