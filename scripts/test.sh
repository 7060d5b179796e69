#!/usr/bin/env bash
# Installs what is missing (test tools too), builds everything and runs the whole
# test suite. The suite starts its own print server and X server and stops them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TABULINO_BUILD_DIR:-$root/build-tests}
bash "$root/scripts/deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
