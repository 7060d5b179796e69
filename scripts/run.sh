#!/usr/bin/env bash
# Installs what is missing, builds Tabulino and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TABULINO_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTABULINO_BUILD_TESTS=OFF -DTABULINO_BUILD_BENCH=OFF -DTABULINO_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" --target tabulino -j"$(nproc)"
exec "$build/src/tabulino" "$@"
