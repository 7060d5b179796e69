#!/usr/bin/env bash
# Print speed and memory against paps, measured in the same run on the same lines
# (title, empty line, rule and the print list; 32767 list lines unless LINES says
# otherwise) at 8 points:
#  - our layout inside one process, median of the runs, for information;
#  - our layout as a whole process (Qt and font start-up included) and paps as a
#    whole process, interleaved, median of the runs, and their ratio;
#  - peak memory (max RSS) of both processes;
#  - the PDF's size: an empty list's, and the list's against Qt's own QPdfWriter;
#  - the whole print on a private CUPS server (scripts/cups-server.sh, raw queue):
#    ours from the hand-over to the print service (the user's "Sì") to the job
#    accepted, against `paps | lp` on the same text and queue, interleaved, median,
#    ratio and goal; and our resident memory before and after a print.
# Usage: bench/print_bench.sh [BUILD_DIR] [RUNS] [LINES]   (needs print_bench built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-${TABULINO_BUILD_DIR:-$root/build-tests}}
runs=${2:-7}
count=${3:-32767}
bench=$build/bench/print_bench
[ -x "$bench" ] || { echo "build it first: cmake --build $build --target print_bench" >&2; exit 1; }
command -v paps >/dev/null || { echo "paps is missing: bash scripts/deps.sh test" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C

work=$(mktemp -d)
# The print server's folder must be reachable by lp: not inside the private $work.
export TABULINO_CUPS_DIR=${TMPDIR:-/tmp}/tabulino-cups-bench-$$
cleanup() {
    bash "$root/scripts/cups-server.sh" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
lines=$work/lines.txt
"$bench" --write-lines "$lines" "$count"
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
us() { local t=${1/[.,]/}; echo $((10#$t)); }

echo "== PDF sizes"
"$bench" --sizes "$lines"

if [ "$count" -le 100000 ]; then
    echo "== layout in process ($count lines)"
    "$bench" "$lines" "$runs"

    # Microseconds; read in the shell itself, so no process start is timed along.
    ours=() theirs=()
    for ((i = 0; i < runs; i++)); do
        t0=$(us $EPOCHREALTIME)
        "$bench" --layout "$lines"
        t1=$(us $EPOCHREALTIME)
        paps --font="Liberation Sans 8" "$lines" >/dev/null
        t2=$(us $EPOCHREALTIME)
        ours+=($((t1 - t0))) theirs+=($((t2 - t1)))
    done
    ours_us=$(printf '%s\n' "${ours[@]}" | median)
    paps_us=$(printf '%s\n' "${theirs[@]}" | median)
    ours_kb=$(/usr/bin/time -f %M "$bench" --layout "$lines" 2>&1 >/dev/null | tail -n 1)
    paps_kb=$(/usr/bin/time -f %M paps --font="Liberation Sans 8" "$lines" 2>&1 >/dev/null | tail -n 1)

    echo "== layout, whole processes, median of $runs"
    echo "print_bench --layout: $(ms "$ours_us") ms, max RSS $ours_kb KB"
    echo "paps:                 $(ms "$paps_us") ms, max RSS $paps_kb KB"
    awk -v a="$ours_us" -v b="$paps_us" 'BEGIN { printf "ratio ours/paps:      %.2f (goal <= 0.50)\n", a / b }'
    awk -v a="$ours_kb" -v b="$paps_kb" 'BEGIN { printf "memory ours/paps:     %.2f\n", a / b }'
fi

# The whole print, on a private server.
eval "$(bash "$root/scripts/cups-server.sh" start)"
# Between runs: the queue done with the last job and its capture gone, so neither
# run pays for the other's spooling.
settle() {
    local i
    for ((i = 0; i < 600; i++)); do
        [ -z "$(lpstat -o 2>/dev/null)" ] && break
        sleep 0.1
    done
    rm -f "$TABULINO_CAPTURE_DIR"/job-* "$TABULINO_CAPTURE_DIR"/options-*
    # The last job's files written out, so the next run's spooling does not wait
    # for their write-back.
    sync -f "$TABULINO_CAPTURE_DIR"
}
ours=() theirs=() before=() after=()
for ((i = 0; i < runs; i++)); do
    settle
    read -r o b a < <("$bench" --print "$lines" 1)
    ours+=("$o") before+=("$b") after+=("$a")
    settle
    t0=$(us $EPOCHREALTIME)
    paps --font="Liberation Sans 8" "$lines" | lp -t paps >/dev/null
    t1=$(us $EPOCHREALTIME)
    theirs+=("$(awk -v u=$((t1 - t0)) 'BEGIN { print u / 1000 }')")
done
settle
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
paps_ms=$(printf '%s\n' "${theirs[@]}" | median)
rss_before=$(printf '%s\n' "${before[@]}" | median)
rss_after=$(printf '%s\n' "${after[@]}" | median)
echo "== whole print of $count lines on one queue, median of $runs"
echo "ours, \"Sì\" to job accepted: $ours_ms ms"
echo "paps | lp:                   $paps_ms ms"
echo "  (each run, ours: ${ours[*]}; paps | lp: ${theirs[*]})"
goal=0.20
[ "$count" -gt 100000 ] && goal=0.15
awk -v a="$ours_ms" -v b="$paps_ms" -v g="$goal" 'BEGIN { printf "ratio ours/(paps | lp):     %.2f (goal <= %.2f)\n", a / b, g }'
awk -v b="$rss_before" -v a="$rss_after" 'BEGIN {
    printf "RSS before the print:        %.1f MB\nRSS after the print:         %.1f MB\n", b / 1024, a / 1024
    printf "RSS left by the print:       %.1f MB (goal <= 10)\n", (a - b) / 1024 }'
