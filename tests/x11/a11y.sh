# Sourced after lib.sh by the tests that read the program as a screen reader does:
# the test runs on a session bus of its own (dbus-run-session) with the accessibility
# bus of at-spi2-core, and the program is started with Qt's AT-SPI bridge on.
# atspi.py (Debian's python3 and python3-pyatspi) reads the tree.

atspi_py=$(dirname "${BASH_SOURCE[0]}")/atspi.py
bus_launcher_pid=""

a11y_cleanup() {
    cleanup
    if [ -n "$bus_launcher_pid" ]; then
        kill -TERM "$bus_launcher_pid" 2>/dev/null || true
        wait "$bus_launcher_pid" 2>/dev/null || true
    fi
}
trap a11y_cleanup EXIT

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run under dbus-run-session" >&2; exit 1; }
/usr/libexec/at-spi-bus-launcher --launch-immediately >>"$app_log" 2>&1 &
bus_launcher_pid=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

atspi() { /usr/bin/python3 "$atspi_py" "$@"; }

# The program's accessibility tree (depth, role, name, states a line) into $scratch/tree.
read_tree() { atspi tree "$app_pid" >"$scratch/tree" 2>>"$app_log" && [ -s "$scratch/tree" ]; }

# has_object <role> <name>: the last tree read holds it.
has_object() {
    why="no $1 named \"$2\""
    awk -F'\t' -v r="$1" -v n="$2" '$2 == r && $3 == n { found = 1 } END { exit !found }' "$scratch/tree"
}

# has_state <role> <name> <state>: it has that state in a fresh reading of the tree.
has_state() {
    read_tree || return 1
    why="$1 \"$2\": $(awk -F'\t' -v r="$1" -v n="$2" '$2 == r && $3 == n { print $4 }' "$scratch/tree")"
    awk -F'\t' -v r="$1" -v n="$2" -v s="$3" '$2 == r && $3 == n && ("," $4 ",") ~ ("," s ",") { found = 1 }
        END { exit !found }' "$scratch/tree"
}

# list_items <name>: the entries of the list of that name, one a line.
list_items() { atspi items "$app_pid" "$1" 2>>"$app_log"; }

# lists_exactly <name> <entry...>: the list holds exactly those entries, in that order.
lists_exactly() {
    local name=$1 got
    shift
    got=$(list_items "$name") || { why="no list \"$name\""; return 1; }
    why="\"$name\" holds: $(tr '\n' '|' <<<"$got")"
    [ "$got" = "$(printf '%s\n' "$@")" ]
}
