#!/usr/bin/env bash
# The print module exports its entry point and nothing else: no function of the
# program's own (printing::submitPdf, ...) can be taken from it in the program's place.
# Usage: module_exports.sh <tabulino-cups.so>
set -uo pipefail
module=$1
symbols=$(nm -D --defined-only "$module" | awk '{ print $NF }' | c++filt) || { echo "FAIL nm cannot read $module"; exit 1; }
# The linker's marks of the data's end are there in every shared object.
others=$(grep -vx -e tabulino_cups_module -e __bss_start -e _edata -e _end <<<"$symbols")
failures=0
if grep -qx tabulino_cups_module <<<"$symbols"; then
    echo "ok   the entry point tabulino_cups_module is exported"
else
    echo "FAIL the entry point tabulino_cups_module is not exported"
    failures=1
fi
if [ -z "$others" ] && ! grep -q 'printing::' <<<"$symbols"; then
    echo "ok   nothing else is exported"
else
    echo "FAIL also exported:"
    sed 's/^/#   /' <<<"$others"
    failures=1
fi
exit $failures
