#!/usr/bin/env bash
# Start-up: the time from starting the program to its window on the screen, against a
# minimal Qt Widgets window of the same size showing one line of text
# (bench/startup_window.cpp, its label variant), measured the
# same way in the same run by bench/startup_probe, on a private X server with a window
# manager (scripts/xvfb.sh). Then the memory of each at rest, its window shown.
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=$(cd "${1:-${TABULINO_BUILD_DIR:-$root/build-tests}}" && pwd) # absolute: the runs start elsewhere
runs=${2:-15}
idle_ms=1000
goal=1.1

cmake --build "$build" --target tabulino startup_window startup_text_window startup_probe >/dev/null
program=$build/src/tabulino
# The reference: the same window drawing one label, so fonts are loaded too.
text_reference=$build/bench/startup_text_window
# For context only: the window with no text at all.
reference=$build/bench/startup_window
probe=$build/bench/startup_probe

work=$(mktemp -d)
die() { echo "startup_bench.sh: $*" >&2; exit 1; }
private_display "$work" startup_bench.sh
mkdir "$work/start"
# The program lists the folder it starts in: an empty one, the same for both.
cd "$work/start"

# start_ms PROGRAM: one start, its milliseconds to the window. The probe's errors show;
# it silences the program's own messages.
start_ms() {
    local ms
    ms=$("$probe" "$1") || die "no measurement of $1"
    [[ $ms =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "the probe printed \"$ms\" for $1"
    echo "$ms"
}

# rest_kib PROGRAM: its VmRSS in KiB, its window shown and idle for idle_ms.
rest_kib() {
    local out kib
    out=$("$probe" --rss-after "$idle_ms" "$1") || die "no memory measurement of $1"
    read -r _ kib <<<"$out"
    [[ ${kib:-} =~ ^[0-9]+$ ]] || die "no memory read for $1: the probe printed \"$out\""
    echo "$kib"
}

# One start of each first, so both find the libraries and fonts in the page cache.
start_ms "$program" >/dev/null
start_ms "$reference" >/dev/null
start_ms "$text_reference" >/dev/null

# Alternating, so a change in the machine's load touches both alike.
program_ms=() reference_ms=() text_ms=()
for ((i = 0; i < runs; i++)); do
    # Plain assignments, so that set -e ends the run on a failed start.
    ms=$(start_ms "$program")
    program_ms+=("$ms")
    ms=$(start_ms "$reference")
    reference_ms+=("$ms")
    ms=$(start_ms "$text_reference")
    text_ms+=("$ms")
done
p=$(printf '%s\n' "${program_ms[@]}" | median)
r=$(printf '%s\n' "${reference_ms[@]}" | median)
t=$(printf '%s\n' "${text_ms[@]}" | median)

program_kib=$(rest_kib "$program")
reference_kib=$(rest_kib "$reference")

echo "start-up to the window shown, median of $runs runs (min .. max):"
printf '  Tabulino            %7.1f ms  (%s)\n' "$p" "$(printf '%s\n' "${program_ms[@]}" | range)"
printf '  window with a label %7.1f ms  (%s)\n' "$t" "$(printf '%s\n' "${text_ms[@]}" | range)"
awk -v p="$p" -v t="$t" -v g="$goal" 'BEGIN { printf "  ratio               %7.2f x  (goal: at most %.1f x)\n", p / t, g }'
printf '  window, no text     %7.1f ms  (%s)\n' "$r" "$(printf '%s\n' "${reference_ms[@]}" | range)"
awk -v p="$p" -v r="$r" 'BEGIN { printf "  ratio to it         %7.2f x  (context: drawing no text at all)\n", p / r }'
echo "memory at rest, window shown and idle for $idle_ms ms (VmRSS):"
awk -v k="$program_kib" 'BEGIN { printf "  Tabulino            %7.1f MiB\n", k / 1024 }'
awk -v k="$reference_kib" 'BEGIN { printf "  minimal Qt window   %7.1f MiB\n", k / 1024 }'
