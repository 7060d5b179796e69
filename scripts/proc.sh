# Process helpers shared by the scripts that start and stop helper processes
# (scripts/xvfb.sh, scripts/cups-server.sh, tests/x11/lib.sh). Sourced, not run.
#
# A process that has ended counts as ended even while it is a zombie: in a container
# whose PID 1 does not reap, an orphan stays one for good, and kill -0 still succeeds.

# alive PID: the process exists and has not ended.
alive() {
    local stat
    [[ ${1:-} =~ ^[0-9]+$ ]] || return 1
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    # The state follows the command name, which may itself hold spaces and ")".
    stat=${stat##*) }
    [[ ${stat%% *} != [ZX] ]]
}

# own_pid FILE PATTERN: prints the pid kept in FILE if that process is alive and its
# command line (arguments joined by spaces) matches the extended regular expression.
own_pid() {
    local file=$1 pattern=$2 pid cmdline
    [ -f "$file" ] || return 1
    pid=$(<"$file")
    alive "$pid" || return 1
    # Read whole, not piped to grep -q, whose early exit would fail the pipe under pipefail.
    cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
    [[ $cmdline =~ $pattern ]] || return 1
    echo "$pid"
}

# end_process PID [TENTHS]: SIGTERM, then SIGKILL if it has not ended within that
# many tenths of a second (default 50).
end_process() {
    local pid=$1 limit=${2:-50} i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < limit; i++)); do
        alive "$pid" || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}
