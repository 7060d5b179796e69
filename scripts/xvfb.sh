#!/usr/bin/env bash
# A private X server for the window tests and the benchmarks: Xvfb on the first free
# display from :40 upward, with openbox as window manager (minimising, frames and
# task-bar hints need one). Its state lives in one folder, so stop ends exactly the
# processes that start began.
#
#   xvfb.sh start   start it (nothing to do if it already runs); prints the environment
#   xvfb.sh stop    stop it and remove its folder (nothing to do if it is not there)
#   xvfb.sh env     print the environment of the running server, as shell exports
#
# The folder is $TABULINO_X11_DIR (default: /tmp/tabulino-x11-<uid>).
set -euo pipefail

D=${TABULINO_X11_DIR:-${TMPDIR:-/tmp}/tabulino-x11-$(id -u)}
marker=$D/.tabulino-x11
first_display=40
last_display=99
# Bounded waits, in tenths of a second.
wait_server=100
wait_wm=100

die() { echo "xvfb.sh: $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/proc.sh"

current_display() { cat "$D/display" 2>/dev/null; }

server_answers() { DISPLAY=$1 xdpyinfo >/dev/null 2>&1; }

# openbox announces itself on the root window once it manages the screen.
wm_answers() {
    local check
    check=$(DISPLAY=$1 xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ $check == *"window id #"* ]] || return 1
    DISPLAY=$1 xprop -id "${check##* }" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}

print_env() {
    printf 'export DISPLAY=%q\n' "$(current_display)"
    # Nothing of the user's session may leak into the tests, nor change the program's
    # look or placement.
    printf 'unset WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE\n'
}

running() {
    local d
    d=$(current_display) || return 1
    own_pid "$D/xvfb.pid" "^Xvfb $d " >/dev/null && own_pid "$D/openbox.pid" '^openbox ' >/dev/null &&
        server_answers "$d" && wm_answers "$d"
}

stop() {
    local pid d
    d=$(current_display) || true
    if pid=$(own_pid "$D/openbox.pid" '^openbox '); then end_process "$pid"; fi
    if [ -n "$d" ] && pid=$(own_pid "$D/xvfb.pid" "^Xvfb $d "); then end_process "$pid"; fi
    if [ -e "$D" ]; then
        [ -f "$marker" ] || die "$D is not a folder of this script; not removing it"
        rm -rf -- "$D"
    fi
}

# holds_display N PID: that process is alive and the X lock of display :N holds its pid.
holds_display() {
    local lock
    alive "$2" || return 1
    { read -r lock <"/tmp/.X$1-lock"; } 2>/dev/null || return 1
    [ "$lock" = "$2" ]
}

# Starts Xvfb on display :$1; fails if that display is taken or the server does not come up.
try_display() {
    local n=$1 i pid
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && return 1
    # Own session and no inherited output, so whoever started us (CTest) is not kept waiting.
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -br -noreset \
        </dev/null >"$D/xvfb.log" 2>&1 &
    pid=$!
    echo "$pid" >"$D/xvfb.pid"
    for ((i = 0; i < wait_server; i++)); do
        # Lost a race for the display to another server: its Xvfb has ended.
        alive "$pid" || return 1
        # Another server may answer on the display before ours gives up: only ours
        # holds the lock.
        if server_answers ":$n" && holds_display "$n" "$pid"; then
            echo ":$n" >"$D/display"
            return 0
        fi
        sleep 0.1
    done
    end_process "$pid"
    return 1
}

start() {
    local n i pid
    if running; then
        print_env
        return
    fi
    stop
    [ ! -L "$D" ] || die "$D is a symbolic link"
    mkdir -m 700 -- "$D"
    touch "$marker"
    for ((n = first_display; n <= last_display; n++)); do
        try_display "$n" && break
    done
    [ -f "$D/display" ] || die "no free display between :$first_display and :$last_display: $(tail -n 5 "$D/xvfb.log")"

    # The system's default configuration, never the user's own: the tests rely on its
    # key bindings (Alt+F4 closes) and its theme's frame.
    cp /etc/xdg/openbox/rc.xml "$D/rc.xml"
    DISPLAY=$(current_display) setsid openbox --sm-disable --config-file "$D/rc.xml" \
        </dev/null >"$D/openbox.log" 2>&1 &
    pid=$!
    echo "$pid" >"$D/openbox.pid"
    for ((i = 0; i < wait_wm; i++)); do
        wm_answers "$(current_display)" && break
        alive "$pid" || die "openbox stopped: $(tail -n 20 "$D/openbox.log")"
        sleep 0.1
    done
    wm_answers "$(current_display)" || die "openbox does not manage $(current_display)"
    print_env
}

case ${1:-} in
start) start ;;
stop) stop ;;
env)
    running || die "not running (start it with: $0 start)"
    print_env
    ;;
*) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
