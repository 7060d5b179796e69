#!/usr/bin/env bash
# The main window as it first shows: its name, size and place, no frame of the window
# manager, the rounded outline and no task-bar button.
. "$(dirname "$0")/lib.sh"

start_program "$(fixture_folder)"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the window \"Tabulino v1.0\" is shown" [ -n "$main" ]

check "659 x 506 pixels, centred on the screen" \
    is_at "$main" $(((screen_w - 659) / 2)) $(((screen_h - 506) / 2)) 659 506
check "centred within a pixel" is_centred "$main"

frameless() {
    frame_extents "$1" || { why="no _NET_FRAME_EXTENTS"; return 1; }
    why="frame extents $fl $fr $ft $fb"
    [ "$fl $fr $ft $fb" = "0 0 0 0" ] || return 1
    # The window manager's frame around the client is no bigger than the client.
    local parent
    parent=$(xwininfo -tree -id "$1" | awk '/Parent window id:/ { print $4 }')
    geometry "$1"
    local cx=$gx cy=$gy cw=$gw ch=$gh
    geometry "$parent"
    why="frame ${gw}x$gh+$gx+$gy around client ${cw}x$ch+$cx+$cy"
    [ "$gx $gy $gw $gh" = "$cx $cy $cw $ch" ]
}
check "no title bar or border" frameless "$main"

check "the X server holds a bounding shape of the window's size" has_bounding_shape "$main" 659 506
check "the corners are cut round, the desktop shows through" eventually has_outline "$main"
check "no task-bar button (_NET_WM_STATE_SKIP_TASKBAR)" has_net_state "$main" _NET_WM_STATE_SKIP_TASKBAR
check "one window only" [ "$(count_windows '.')" -eq 1 ]

finish
