#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole job (ostrel-cli --page) of two builds side by side, interleaved so that all see the same load: the
# build before, the build after with the archive off and on, and the job with every stage free (ostrel-limit: the
# same libraries loaded, the page read, the two files' bytes written). Wall and CPU time (user + system) and peak
# memory per run, then the median of each, at 600 and 10,000 trains.
# Usage: bash bench/compare.sh BEFORE_CLI AFTER_BUILD_DIR [RUNS]   (RUNS per size and job, default 15)
# The archive-on runs each start from a copy of an archive that already holds another read of the same size, so
# every run stores a new read in an existing file, as a user's daily read does.
set -euo pipefail
before=$1 after_build=$2 runs=${3:-15}
after=$after_build/ostrel-cli
make_page=$after_build/bench/ostrel-make-page
limit=$after_build/bench/ostrel-limit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: wall time from just before the process starts to its end and its CPU time, to the microsecond
# (/usr/bin/time alone gives hundredths of a second, coarse for a job of tens of milliseconds), and its peak memory
# as /usr/bin/time sees it (a child forked straight from Python would count Python's own memory).
timed() {
    local job=$1
    shift
    /usr/bin/python3 -c 'import resource, subprocess, sys, time
start = time.perf_counter()
status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", sys.argv[1]] + sys.argv[2:]).returncode
wall = time.perf_counter() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
peak = open(sys.argv[1]).read().split()[-1]
print(sys.argv[2].split("/")[-1], wall, usage.ru_utime, usage.ru_stime, peak)
sys.exit(status)' "$work/peak" "$@" | sed "s/^[^ ]*/$job/" >&2
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

run_job() { # JOB PAGE TIMES_FILE
    local job=$1 page=$2 times=$3 out=$work/out-$1
    mkdir -p "$out"
    case $job in
    before) OSTREL_ARCHIVE=off timed $job "$before" --quiet --page "$page" -o "$out" 武汉 ;;
    off) OSTREL_ARCHIVE=off timed $job "$after" --quiet --page "$page" -o "$out" 武汉 ;;
    on)
        cp "$work/seed.sqlite" "$work/archive.sqlite"
        OSTREL_ARCHIVE=$work/archive.sqlite \
            timed $job "$after" --quiet --page "$page" -o "$out" 武汉
        ;;
    limit) timed $job "$limit" "$page" "$out" "${sizes[@]}" ;;
    esac 2>>"$times"
}

echo "== load: $(uptime)"
printf '| trains | job | wall ms | CPU ms | peak MB | wall / before | CPU / before |\n|---|---|---|---|---|---|---|\n' \
    >"$work/table"
for trains in 600 10000; do
    page=$work/page.html
    "$make_page" "$trains" utf8 "$page"
    # The seed archive holds a read of another list of the same size; the written files' sizes are the limit's.
    "$make_page" "$trains" utf8 "$work/other.html" 0.2
    rm -f "$work/seed.sqlite"*
    OSTREL_ARCHIVE=$work/seed.sqlite "$after" --quiet --page "$work/other.html" -o "$work/seed-out" 武汉
    OSTREL_ARCHIVE=off "$after" --quiet --page "$page" -o "$work/sizes" 武汉
    sizes=()
    for file in "$work/sizes"/*; do sizes+=("$(basename "$file")" "$(stat -c %s "$file")"); done
    times=$work/times-$trains
    for _ in $(seq "$runs"); do
        for job in before off on limit; do run_job "$job" "$page" "$times"; done
    done
    for job in before off on limit; do
        wall=$(awk -v j=$job '$1 == j {print $2 * 1000}' "$times" | median)
        cpu=$(awk -v j=$job '$1 == j {print ($3 + $4) * 1000}' "$times" | median)
        peak=$(awk -v j=$job '$1 == j {print $5 / 1024}' "$times" | median)
        [ "$job" = before ] && before_wall=$wall before_cpu=$cpu
        printf '| %s | %s | %.1f | %.1f | %.1f | %.2f× | %.2f× |\n' "$trains" "$job" "$wall" "$cpu" "$peak" \
            "$(echo "$wall / $before_wall" | bc -l)" "$(echo "$cpu / $before_cpu" | bc -l)" >>"$work/table"
    done
done
echo "Medians of $runs interleaved runs each. before: the build before; off, on: this build with the archive off"
echo "and on; limit: every stage free."
cat "$work/table"
