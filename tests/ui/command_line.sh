#!/usr/bin/env bash
# The program's command line where there is no display at all: help and version are
# printed and end with status 0; without a display, or with a mistake in the
# arguments, a short Italian message on standard error and status 1, never an abort.
# From CTest: TABULINO, the program.
set -uo pipefail
failures=0
out=$(mktemp) err=$(mktemp) runtime=$(mktemp -d)
trap 'rm -rf -- "$out" "$err" "$runtime"' EXIT

# matches <file> <pattern>: "-" wants the file empty, "*" anything, else an ERE on a line.
matches() {
    case $2 in
    -) [ ! -s "$1" ] ;;
    \*) true ;;
    *) grep -Eq -- "$2" "$1" ;;
    esac
}

# row <what> <status> <stdout pattern> <stderr lines> <stderr pattern> <environment and arguments...>
# The program runs with no DISPLAY, no Wayland and no platform set, unless the row sets them.
row() {
    local what=$1 status=$2 out_pattern=$3 err_lines=$4 err_pattern=$5 got=0
    shift 5
    local envs=() args=()
    while [ $# -gt 0 ] && [[ $1 == *=* ]]; do envs+=("$1"); shift; done
    args=("$@")
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY "${envs[@]}" \
        timeout 20 "$TABULINO" "${args[@]}" >"$out" 2>"$err" </dev/null || got=$?
    local problems=()
    [ "$got" -eq "$status" ] || problems+=("status $got, expected $status")
    matches "$out" "$out_pattern" || problems+=("standard output does not match /$out_pattern/")
    [ "$(wc -l <"$err")" -eq "$err_lines" ] || problems+=("$(wc -l <"$err") lines on standard error, expected $err_lines")
    matches "$err" "$err_pattern" || problems+=("standard error does not match /$err_pattern/")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $what"
    else
        echo "FAIL $what: ${problems[*]}"
        sed 's/^/#   out: /' "$out"
        sed 's/^/#   err: /' "$err"
        failures=$((failures + 1))
    fi
}

any='*'
none='-'
row "--help prints the usage in Italian" 0 '^Utilizzo: tabulino \[opzioni\] \[cartella\]' 0 "$any" --help
row "-h is --help" 0 '--version +Mostra la versione' 0 "$any" -h
row "--help names the folder argument" 0 '^ +cartella +La cartella da aprire' 0 "$any" --help
row "--version prints name and version" 0 '^Tabulino 1\.00$' 0 "$any" --version
row "-v is --version" 0 '^Tabulino 1\.00$' 0 "$any" -v
row "--help wins over a folder" 0 '^Utilizzo:' 0 "$any" /tmp --help
row "no display: one line, status 1" 1 "$none" 1 '^tabulino: nessuno schermo disponibile' /tmp
row "no display, no folder" 1 "$none" 1 '^tabulino: nessuno schermo disponibile'
row "a display that does not answer" 1 "$none" 1 'lo schermo «:99\.0» non risponde' DISPLAY=:99.0
row "-display names it" 1 "$none" 1 'lo schermo «:98» non risponde' -display :98
row "the X11 platform asked for by name" 1 "$none" 1 'nessuno schermo disponibile' QT_QPA_PLATFORM=xcb
# Mistakes are judged once Qt has taken its own options: on a platform that needs no
# display, as without one the missing display is what is said.
offscreen=(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime)
row "an unknown option" 1 "$none" 2 '^tabulino: opzione sconosciuta «bogus»' "${offscreen[@]}" --bogus
row "two folders" 1 "$none" 2 '^tabulino: si può aprire una sola cartella' "${offscreen[@]}" /tmp /usr
row "without a display, the display is said first" 1 "$none" 1 'nessuno schermo disponibile' --bogus
row "Qt's own options, no display" 1 "$none" 1 'nessuno schermo disponibile' -style Fusion -reverse /tmp

# Qt's own options are let through: the program runs (until stopped) instead of
# calling them mistakes.
got=0
env -u DISPLAY -u WAYLAND_DISPLAY "${offscreen[@]}" timeout 3 "$TABULINO" -style Fusion -reverse -platform offscreen /tmp \
    >"$out" 2>"$err" </dev/null || got=$?
if [ "$got" -eq 124 ] && ! grep -q '^tabulino:' "$err"; then
    echo "ok   Qt's own options are let through"
else
    echo "FAIL Qt's own options are let through: status $got"
    sed 's/^/#   err: /' "$err"
    failures=$((failures + 1))
fi

# Qt's own options are not in the help.
if env -u DISPLAY "$TABULINO" --help | grep -Eq -- '-(platform|display|style)'; then
    echo "FAIL Qt's options are shown in the help"
    failures=$((failures + 1))
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
