# Shared by the window tests. They run the real program on the private X server
# (scripts/xvfb.sh, CTest fixture "x11"), use it through xdotool as a user would and
# read what is on the screen through xwininfo, xprop and screenshots.
#
# From CTest: TABULINO (the program), TABULINO_XVFB_SCRIPT and TABULINO_X11_DIR.
# A failed check is reported and the test goes on; at the end a screenshot and the
# program's output are left in the working folder.
set -euo pipefail

test_name=$(basename "$0" .sh)
wait_limit=20 # seconds, for every bounded wait
failures=0
app_pid=""
app_log=$PWD/$test_name.log
scratch=$(mktemp -d)
rm -f "$PWD/$test_name"-*.png
: >"$app_log"

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/proc.sh"

# The program runs in a process group of its own (start_program): all of it is ended,
# whatever it started too, such as the build of scripts/run.sh.
cleanup() {
    local i
    if [ -n "$app_pid" ]; then
        kill -TERM -- "-$app_pid" 2>/dev/null || true
        for ((i = 0; i < 50; i++)); do
            alive "$app_pid" || break
            sleep 0.1
        done
        kill -KILL -- "-$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf -- "$scratch"
}
trap cleanup EXIT

# Its output also clears what of a desktop session could change the program's look.
x11_env=$(bash "$TABULINO_XVFB_SCRIPT" env) || { echo "no private X server" >&2; exit 1; }
eval "$x11_env"
export LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$scratch
screen_w=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
screen_h=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')

# --- reporting ---------------------------------------------------------------

screenshot() {
    import -window root "$PWD/$test_name-$1.png" 2>/dev/null && echo "# screenshot: $PWD/$test_name-$1.png"
}

finish() {
    if ((failures)); then
        screenshot failure || true
        if [ -s "$app_log" ]; then
            echo "# program output:"
            sed 's/^/#   /' "$app_log"
        fi
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# check <what> <command...>: runs the command; its failure is reported as <what>.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what${why:+: $why}"
        failures=$((failures + 1))
    fi
    why=""
}

# require <what> <command...>: like check, but the test cannot go on without it.
require() {
    local before=$failures
    check "$@"
    ((failures == before)) || finish
}

why=""

# eventually <command...>: runs the command until it succeeds, at most wait_limit seconds.
eventually() {
    local deadline=$((${EPOCHREALTIME/./} + wait_limit * 1000000))
    until "$@"; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep 0.05
    done
}

# --- the program ---------------------------------------------------------------

# start_program <folder> [command...]: starts the program (default: $TABULINO) in
# that folder, as a user starting it from there. It leads a new session and process
# group: the background subshell is no group leader, so setsid makes it one and execs
# in place, and app_pid is both the program's pid and its group's id.
start_program() {
    local folder=$1
    shift
    [ $# -gt 0 ] || set -- "$TABULINO"
    (cd "$folder" && exec setsid "$@") >>"$app_log" 2>&1 &
    app_pid=$!
}

program_ended() { ! alive "$app_pid"; }

program_running() { ! program_ended; }

# check_ends_cleanly <what>: the program ends (reported as <what>) with exit status 0.
check_ends_cleanly() {
    local status=0
    check "$1" eventually program_ended
    if program_ended; then
        wait "$app_pid" || status=$?
        check "with exit status 0" [ "$status" -eq 0 ]
    fi
}

# The close label "x" of the main window, at its glyph's centre.
close_label=(621 8)

# --- windows -----------------------------------------------------------------------

# The program's mapped windows whose name matches the pattern, one id a line.
windows_named() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null || true
}

count_windows() { windows_named "$1" | grep -c . || true; }

has_window() { [ -n "$(windows_named "$1")" ]; }
has_no_window() { [ -z "$(windows_named "$1")" ]; }

# wait_window <pattern>: prints the id of the program's window of that name once it is shown.
wait_window() {
    eventually has_window "$1" || return 1
    windows_named "$1" | head -n 1
}

# geometry <window>: sets gx, gy (the client area's place on the screen), gw and gh.
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    gx=$(awk '/Absolute upper-left X:/ { print $NF }' <<<"$info")
    gy=$(awk '/Absolute upper-left Y:/ { print $NF }' <<<"$info")
    gw=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
    gh=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
not_viewable() { ! is_viewable "$1"; }

# frame_extents <window>: sets fl, fr, ft, fb from _NET_FRAME_EXTENTS.
frame_extents() {
    local v
    v=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null) || return 1
    [[ $v == *=* ]] || return 1
    read -r fl fr ft fb <<<"$(tr -d ',' <<<"${v#*= }")"
}

net_wm_state() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null; }
has_net_state() { net_wm_state "$1" | grep -qw "$2"; }
lacks_net_state() { ! has_net_state "$@"; }
wm_state_is() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2"; }

hex_id() { printf '0x%x' "$1"; }

# The window on top of the window manager's stacking order.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }'; }
is_on_top() { [ "$(top_window)" = "$(hex_id "$1")" ]; }
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -q "# $(hex_id "$1")\$"; }

# near <value> <expected> [tolerance]
near() {
    local d=$(($1 - $2))
    ((d >= -${3:-1} && d <= ${3:-1}))
}

# is_at <window> <x> <y> [w h]: the client area lies there (and has that size).
is_at() {
    geometry "$1" || return 1
    why="at ${gw}x$gh+$gx+$gy, expected ${4:-$gw}x${5:-$gh}+$2+$3"
    [ "$gx" -eq "$2" ] && [ "$gy" -eq "$3" ] && [ "$gw" -eq "${4:-$gw}" ] && [ "$gh" -eq "${5:-$gh}" ]
}

has_size() {
    geometry "$1" || return 1
    why="${gw}x$gh"
    [ "$gw" -eq "$2" ] && [ "$gh" -eq "$3" ]
}

# is_centred <window>: the window is centred on the screen, within a pixel. A program
# can only centre what it knows before mapping, its client area; a frame added by the
# window manager may also be taken into account.
is_centred() {
    geometry "$1" || return 1
    frame_extents "$1" || { fl=0 fr=0 ft=0 fb=0; }
    local cx=$(((screen_w - gw) / 2)) cy=$(((screen_h - gh) / 2))
    local fx=$(((screen_w - gw - fl - fr) / 2 + fl)) fy=$(((screen_h - gh - ft - fb) / 2 + ft))
    why="client ${gw}x$gh at +$gx+$gy; centred client +$cx+$cy, centred frame +$fx+$fy"
    { near "$gx" "$cx" && near "$gy" "$cy"; } || { near "$gx" "$fx" && near "$gy" "$fy"; }
}

# --- the mouse and the screen -----------------------------------------------------

# pointer_to <x> <y>: moves the pointer to that point of the screen and waits until it
# is there. xdotool's own wait would wait for a move that never comes if it is there already.
pointer_to() {
    [ "$(xdotool getmouselocation --shell | head -n 2 | tr '\n' ' ')" != "X=$1 Y=$2 " ] || return 0
    xdotool mousemove --sync "$1" "$2"
}

# click_in <window> <x> <y> [button]: a click at that point of the window's client area.
click_in() {
    geometry "$1"
    pointer_to $((gx + $2)) $((gy + $3))
    xdotool click "${4:-1}"
}

# shoot: a screenshot of the whole screen into $scratch/screen.png.
shoot() { import -window root "$scratch/screen.png"; }

# pixels <x,y>...: the colours of those screen points in the last screenshot, as hex.
pixels() {
    local fmt="" p
    for p in "$@"; do fmt+="%[hex:p{$p}] "; done
    convert "$scratch/screen.png" -format "$fmt" info:
}

# Points of the 659 x 506 main window, in its own coordinates, around its four corners
# rounded by a 40 x 40 ellipse. Outside the outline the desktop shows through; inside
# it, each point lies on the window's bare surface. The outermost row and column are
# left out, so either convention for a region's right and bottom edge passes.
outline_outside=(0,0 1,1 3,3 10,0 0,10
    658,0 657,1 655,3 648,0 658,10
    0,505 1,504 3,502 10,505 0,495
    658,505 657,504 655,502 648,505 658,495)
outline_inside=(8,8 20,0 0,20
    650,8 638,0 657,20
    8,497 20,504 0,485
    650,497 638,504 657,485
    329,0 329,504 0,253 657,253)
# A point of the bare surface, left of the folder tree.
surface_point=5,253

# has_outline <window>: a screenshot shows the rounded outline of the main window. The
# desktop colour is taken from a screen corner the window does not cover.
has_outline() {
    geometry "$1" || return 1
    shoot || return 1
    local desk_at p q colours i=0 desk surface
    if ((gx > 0)); then desk_at=0,0; else desk_at=$((screen_w - 1)),$((screen_h - 1)); fi
    local points=("$desk_at" "$((gx + ${surface_point%,*})),$((gy + ${surface_point#*,}))")
    for p in "${outline_outside[@]}" "${outline_inside[@]}"; do
        points+=("$((gx + ${p%,*})),$((gy + ${p#*,}))")
    done
    read -r -a colours <<<"$(pixels "${points[@]}")"
    desk=${colours[0]} surface=${colours[1]}
    if [ "$desk" = "$surface" ]; then
        why="the window's surface ($surface) looks like the desktop"
        return 1
    fi
    i=2
    for q in "${outline_outside[@]}"; do
        if [ "${colours[i]}" != "$desk" ]; then
            why="point $q is ${colours[i]}, not the desktop's $desk"
            return 1
        fi
        i=$((i + 1))
    done
    for q in "${outline_inside[@]}"; do
        if [ "${colours[i]}" != "$surface" ]; then
            why="point $q is ${colours[i]}, not the window's $surface"
            return 1
        fi
        i=$((i + 1))
    done
}

# has_bounding_shape <window>: the X server holds a shape for the window (or its frame) of its full size.
has_bounding_shape() {
    local out
    out=$(xwininfo -shape -id "$1") || return 1
    why=$(grep -m1 -E 'shape extents|No window shape' <<<"$out" | sed 's/^ *//')
    grep -qE "Window shape extents: +${2}x${3}\+0\+0" <<<"$out"
}

# A temporary folder for the program to start in.
fixture_folder() {
    local f
    f=$(mktemp -d "$scratch/start.XXXXXX")
    echo "$f"
}

# --- a share that is slow or does not answer ----------------------------------------

# mount_share <delay> [rule...]: mounts the test's FUSE share (tests/common/slowshare.cpp,
# TABULINO_SLOWSHARE) at $share, with its server as $server_pid; skips the test where
# /dev/fuse is missing. The share goes when the test ends.
mount_share() {
    if [ ! -e /dev/fuse ]; then
        echo "SKIP: /dev/fuse is missing, so no share can be mounted here"
        exit 77
    fi
    # Outside the scratch folder, which goes only once nothing can hang on it.
    share=$(mktemp -d /tmp/tabulino-share.XXXXXX)
    trap end_share EXIT
    "$TABULINO_SLOWSHARE" "$share" "$@" >>"$app_log" 2>&1 &
    server_pid=$!
    require "the share is mounted" eventually share_mounted
}
share_mounted() { grep -q " $share fuse" /proc/mounts; }
server_pid=""
# The share's server goes first: its end makes every listing still stuck on it
# fail. Then the share is unmounted (lazily if still in use) and the program ended.
stop_server() {
    if [ -n "$server_pid" ]; then
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}
end_share() {
    stop_server
    fusermount3 -uz "$share" 2>/dev/null || umount -l "$share" 2>/dev/null || true
    rmdir "$share" 2>/dev/null || true
    cleanup
}

# about_window_served <main window> <when>: "?" opens the about window, and Alt+F4, the
# window manager's close key, closes it again, as a user would.
about_window_served() {
    local about
    click_in "$1" 196 8
    about=$(wait_window '^\?$') || true
    require "a click on \"?\" is served $2" [ -n "$about" ]
    xdotool windowactivate --sync "$about" key --clearmodifiers alt+F4 || true
    check "the about window closes" eventually has_no_window '^\?$'
}
