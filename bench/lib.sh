# Shared by the benchmark scripts; sourced. Each reads numbers, one a line, on its
# standard input. bench/benchutil.h holds the same median for the programs.

# median: the middle value; for an even count, the mean of the two middle ones.
median() {
    LC_ALL=C sort -g | awk '{ v[NR] = $1 }
        END { if (!NR) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# range: "smallest .. largest".
range() {
    LC_ALL=C sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (!NR) exit 1; print lo " .. " hi }'
}

# private_display WORK NAME: a private X server with a window manager for this run
# (scripts/xvfb.sh) and a private runtime folder, both under WORK; the server is
# stopped and WORK removed when the script ends. NAME begins the error message.
# Needs $root, the project's folder.
private_display() {
    local work=$1 name=$2 x11_env
    export TABULINO_X11_DIR=$work/x11
    trap "bash '$root/scripts/xvfb.sh' stop >/dev/null || true; rm -rf -- '$work'" EXIT
    # Captured first: a failure inside eval's argument would pass unnoticed.
    x11_env=$(bash "$root/scripts/xvfb.sh" start) || { echo "$name: the private X server did not start" >&2; exit 1; }
    eval "$x11_env"
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
}
