#!/usr/bin/env bash
# The first names on the screen: the time from starting Tabulino on a folder of N
# files (its argument) until the file list's top rows hold text, against `ls -1` on the
# same folder printing every name, alternating, in the same run. Measured from
# outside by bench/startup_probe on a private X server with a window manager.
# Usage: bench/first_names_bench.sh [BUILD_DIR] [FILES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=$(cd "${1:-${TABULINO_BUILD_DIR:-$root/build-tests}}" && pwd)
files=${2:-100000}
runs=${3:-9}
# The goal: the names on the screen before ls has printed them; at a million files,
# in at most 0.6 of its time.
goal=$([ "$files" -ge 1000000 ] && echo 0.6 || echo 1.0)

cmake --build "$build" --target tabulino startup_probe listing_bench >/dev/null
program=$build/src/tabulino
probe=$build/bench/startup_probe

work=$(mktemp -d)
die() { echo "first_names_bench.sh: $*" >&2; exit 1; }
private_display "$work" first_names_bench.sh
folder=$work/many
"$build/bench/listing_bench" --make-folder "$folder" "$files" || die "cannot make the folder"
cd "$work"

# The file list's top rows at 96 dots per inch (src/ui/layout.h: left 2880, top 240
# twips, 15 twips a pixel), inside its frame.
area=196,20,400,40

names_ms() {
    local out
    out=$("$probe" --names "$area" "$program" "$folder") || die "no measurement"
    read -r _ ms <<<"$out"
    [[ ${ms:-} =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "the probe printed \"$out\""
    echo "$ms"
}
ls_ms() {
    local t0 t1
    t0=$EPOCHREALTIME
    ls -1 "$folder" >/dev/null
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# Once each first: the folder, the libraries and the fonts in the caches.
names_ms >/dev/null
ls_ms >/dev/null
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ms=$(names_ms)
    ours+=("$ms")
    ms=$(ls_ms)
    theirs+=("$ms")
done
o=$(printf '%s\n' "${ours[@]}" | median)
l=$(printf '%s\n' "${theirs[@]}" | median)
echo "first names on the screen, folder of $files files, median of $runs runs (min .. max):"
printf '  Tabulino, start to names %8.1f ms  (%s)\n' "$o" "$(printf '%s\n' "${ours[@]}" | range)"
printf '  ls -1                    %8.1f ms  (%s)\n' "$l" "$(printf '%s\n' "${theirs[@]}" | range)"
awk -v o="$o" -v l="$l" -v g="$goal" 'BEGIN { printf "  ratio                    %8.2f x  (goal: at most %.1f x)\n", o / l, g }'
