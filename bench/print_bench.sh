#!/usr/bin/env bash
# Print speed and memory against paps, measured in the same run on the same
# 32770 lines (title, empty line, rule and the longest print list) at 8 points:
#  - our layout inside one process (what a print job costs), median of the runs;
#  - our layout as a whole process (Qt and font start-up included) and paps as a
#    whole process, interleaved, median of the runs;
#  - peak memory (max RSS) of both processes.
# Usage: bench/print_bench.sh [BUILD_DIR] [RUNS]   (needs the print_bench target built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    t0=$(now_ns); "$bench" --layout "$lines"; t1=$(now_ns)
    paps --font="Liberation Sans 8" "$lines" >/dev/null; t2=$(now_ns)
    ours+=($(((t1 - t0) / 1000000))) theirs+=($(((t2 - t1) / 1000000)))
done
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
paps_ms=$(printf '%s\n' "${theirs[@]}" | median)
ours_kb=$(/usr/bin/time -f %M "$bench" --layout "$lines" 2>&1 >/dev/null | tail -n 1)
paps_kb=$(/usr/bin/time -f %M paps --font="Liberation Sans 8" "$lines" 2>&1 >/dev/null | tail -n 1)

echo "== whole processes, median of $runs"
echo "print_bench --layout: $ours_ms ms, max RSS $ours_kb KB"
echo "paps:                 $paps_ms ms, max RSS $paps_kb KB"
awk -v a="$ours_ms" -v b="$paps_ms" 'BEGIN { printf "ratio ours/paps:      %.2f (goal <= 0.50)\n", a / b }'
awk -v a="$ours_kb" -v b="$paps_kb" 'BEGIN { printf "memory ours/paps:     %.2f\n", a / b }'
