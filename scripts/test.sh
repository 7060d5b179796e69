#!/usr/bin/env bash
# Installs what is missing (test tools too) and runs the tests three times, each in a
# build tree of its own:
#   1. the whole suite as shipped (build-tests);
#   2. the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan; the real program on the private X server included), where any
#      report fails the test that caused it;
#   3. the tests of the work off the window's thread built with ThreadSanitizer
#      (build-tsan; the list is tsan_tests below).
# Each build tree starts its own print server and X server and stops them.
# TABULINO_SANITIZE=0 runs the first only (quicker local runs); arguments go to
# the first two ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TABULINO_BUILD_DIR:-$root/build-tests}
asan_build=${TABULINO_ASAN_BUILD_DIR:-$root/build-asan}
bash "$root/scripts/deps.sh" test

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure --timeout 600 "$@")

[ "${TABULINO_SANITIZE:-1}" = 0 ] && exit 0
echo "== the same suite, built with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULINO_SANITIZE=ON \
  -DTABULINO_BUILD_BENCH=OFF >/dev/null
cmake --build "$asan_build" -j"$(nproc)"
# Leaks are not checked: Qt, fontconfig and libcups keep caches for the life of the
# process by design, and the program exits without tearing them down.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$asan_build" && ctest --output-on-failure --timeout 900 "$@")

echo "== the tests of the work off the window's thread, built with ThreadSanitizer"
# The work queue, the sort shared by two threads, the document pipe, the print sent
# from its own thread, and the window tests that read folders (on disk and on a slow
# or hung share) and send prints. Only the program's
# own code is instrumented: Qt is not built with the sanitizer, so what Qt's libraries
# do inside (their memmove, malloc and futex-based locks) is not looked at
# (ignore_noninstrumented_modules), while every access the program's code makes,
# to its own QList and QString data included, is. tests/tsan.supp names the few
# reports left that come from inside Qt itself.
tsan_build=${TABULINO_TSAN_BUILD_DIR:-$root/build-tsan}
tsan_tests=(tst_work tst_folders tst_documentpipe tst_cupsbackend tst_print_e2e tst_mainwindow tst_start tst_slowshare)
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULINO_TSAN=ON \
  -DTABULINO_BUILD_BENCH=OFF -DTABULINO_BUILD_TOOLS=OFF >/dev/null
cmake --build "$tsan_build" -j"$(nproc)" --target "${tsan_tests[@]}" slowshare tabulino-cups
# die_after_fork=0: the print tests start helper programs, which exec at once.
export TSAN_OPTIONS="halt_on_error=1:exitcode=86:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$root/tests/tsan.supp"
(cd "$tsan_build" && ctest --output-on-failure --timeout 900 -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$")
