#!/usr/bin/env bash
# Print speed and memory against paps, measured in the same run on the same
# 32770 lines (title, empty line, rule and the longest print list) at 8 points:
#  - our layout inside one process (what a print job costs), median of the runs,
#    for information;
#  - our layout as a whole process (Qt and font start-up included) and paps as a
#    whole process, interleaved, median of the runs, and their ratio;
#  - peak memory (max RSS) of both processes.
# Usage: bench/print_bench.sh [BUILD_DIR] [RUNS]   (needs the print_bench target built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-${TABULINO_BUILD_DIR:-$root/build-tests}}
runs=${2:-7}
bench=$build/bench/print_bench
[ -x "$bench" ] || { echo "build it first: cmake --build $build --target print_bench" >&2; exit 1; }
command -v paps >/dev/null || { echo "paps is missing: bash scripts/deps.sh test" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
lines=$work/lines.txt
"$bench" --write-lines "$lines"

echo "== in process"
"$bench" "$lines" "$runs"

# Microseconds; read in the shell itself, so no process start is timed along. The
# decimal point is the locale's.
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    t0=$EPOCHREALTIME
    "$bench" --layout "$lines"
    t1=$EPOCHREALTIME
    paps --font="Liberation Sans 8" "$lines" >/dev/null
    t2=$EPOCHREALTIME
    t0=${t0/[.,]/} t1=${t1/[.,]/} t2=${t2/[.,]/}
    ours+=($((t1 - t0))) theirs+=($((t2 - t1)))
done
ours_us=$(printf '%s\n' "${ours[@]}" | median)
paps_us=$(printf '%s\n' "${theirs[@]}" | median)
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ours_kb=$(/usr/bin/time -f %M "$bench" --layout "$lines" 2>&1 >/dev/null | tail -n 1)
paps_kb=$(/usr/bin/time -f %M paps --font="Liberation Sans 8" "$lines" 2>&1 >/dev/null | tail -n 1)

echo "== whole processes, median of $runs"
echo "print_bench --layout: $(ms "$ours_us") ms, max RSS $ours_kb KB"
echo "paps:                 $(ms "$paps_us") ms, max RSS $paps_kb KB"
awk -v a="$ours_us" -v b="$paps_us" 'BEGIN { printf "ratio ours/paps:      %.2f (goal <= 0.50)\n", a / b }'
awk -v a="$ours_kb" -v b="$paps_kb" 'BEGIN { printf "memory ours/paps:     %.2f\n", a / b }'
