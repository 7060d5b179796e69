#!/usr/bin/env bash
# Every benchmark, each printing its ratio against a reference tool measured in the
# same run. Needs the build of scripts/test.sh (or give another build folder).
# Usage: bench/run_all.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TABULINO_BUILD_DIR:-$root/build-tests}}
cmake --build "$build" --target listing_bench print_bench sort_bench >/dev/null

echo "== listing: 100,000 files against ls -1"
"$build/bench/listing_bench" 100000 9
echo
echo "== listing: 1,000,000 files against ls -1"
"$build/bench/listing_bench" 1000000 3
echo
echo "== the file list's sort against QCollator sort keys"
"$build/bench/sort_bench" 100000 7
"$build/bench/sort_bench" 1000000 3
echo
echo "== the layout against QPainter::drawText per line, 32,767 lines"
lines=$(mktemp)
"$build/bench/print_bench" --write-lines "$lines" 32767
"$build/bench/print_bench" --against-draw-text "$lines" 5 2>/dev/null
rm -f -- "$lines"
echo
echo "== printing: 32,767 lines against paps"
bash "$root/bench/print_bench.sh" "$build"
echo
echo "== printing: 1,000,000 lines against paps | lp"
bash "$root/bench/print_bench.sh" "$build" 3 1000000
echo
echo "== the first names on the screen against ls -1: 100,000 and 1,000,000 files"
bash "$root/bench/first_names_bench.sh" "$build" 100000 9
bash "$root/bench/first_names_bench.sh" "$build" 1000000 3
if [ -f "$root/bench/startup_bench.sh" ]; then
  echo
  echo "== start-up against a minimal Qt window"
  bash "$root/bench/startup_bench.sh" "$build"
fi
