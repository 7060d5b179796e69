#!/usr/bin/env bash
# The about window opened by "?": one window only, framed, centred each time it opens;
# the program ends only when neither window is left.
. "$(dirname "$0")/lib.sh"

# The "?" label of the main window, at its glyph's centre (close_label: lib.sh).
about_label=(196 8)
# A point of the main window's bare surface, left of the font box's frame.
surface=(5 480)

start_program "$(fixture_folder)"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window is shown" [ -n "$main" ]

click_in "$main" "${about_label[@]}"
about=$(wait_window '^\?$') || true
require "a click on \"?\" shows the window \"?\"" [ -n "$about" ]
check "its client area is 674 x 522" eventually has_size "$about" 674 522
check "it is centred on the screen" is_centred "$about"

framed() {
    frame_extents "$1" || { why="no _NET_FRAME_EXTENTS"; return 1; }
    why="frame extents $fl $fr $ft $fb"
    ((ft > fb))
}
check "it has a frame with a title bar" framed "$about"
sizable() {
    why=$(xprop -id "$1" -notype _NET_WM_ALLOWED_ACTIONS)
    grep -qw _NET_WM_ACTION_RESIZE <<<"$why" && grep -qw _NET_WM_ACTION_MAXIMIZE_HORZ <<<"$why" &&
        grep -qw _NET_WM_ACTION_MINIMIZE <<<"$why"
}
check "it can be resized, maximised and minimised" sizable "$about"
check "it has a task-bar button" lacks_net_state "$about" _NET_WM_STATE_SKIP_TASKBAR
same_icon() {
    local a b
    a=$(xprop -id "$1" _NET_WM_ICON | md5sum) b=$(xprop -id "$2" _NET_WM_ICON | md5sum)
    why="icons differ or are missing"
    [ "$a" = "$b" ] && [ "$(xprop -id "$1" _NET_WM_ICON | wc -l)" -gt 16 ]
}
check "it has the program's icon" same_icon "$about" "$main"

# Moved away, brought behind the main window, then "?" again: the same window comes
# to the front.
xdotool windowmove --sync "$about" 40 40 || true
click_in "$main" "${surface[@]}"
check "a click on the main window brings it to the front" eventually is_on_top "$main"
click_in "$main" "${about_label[@]}"
check "a second click on \"?\" brings the about window to the front" eventually is_on_top "$about"
check "and it is active" eventually is_active "$about"
check "there is still exactly one window \"?\"" [ "$(count_windows '^\?$')" -eq 1 ]
check "the same one" [ "$(windows_named '^\?$')" = "$about" ]

# Alt+F4, the window manager's close key, asks the window to close.
xdotool windowactivate --sync "$about" key --clearmodifiers alt+F4 || true
check "Alt+F4 closes the about window" eventually has_no_window '^\?$'
check "the program goes on" program_running
check "the main window stays" is_viewable "$main"

click_in "$main" "${about_label[@]}"
about=$(wait_window '^\?$') || true
require "\"?\" opens the about window again" [ -n "$about" ]
check "at its size" eventually has_size "$about" 674 522
check "centred again, though it had been moved" is_centred "$about"

# The close label with the about window open, moved aside as it covers the main
# window: only the main window goes.
xdotool windowmove --sync "$about" 0 40 || true
click_in "$main" "${surface[@]}"
check "the main window comes to the front" eventually is_on_top "$main"
click_in "$main" "${close_label[@]}"
check "\"x\" closes the main window" eventually has_no_window '^Tabulino v1\.0$'
check "the about window stays open" is_viewable "$about"
check "the program goes on" program_running

# The close box at the right end of the about window's title bar.
close_box() {
    geometry "$about" && frame_extents "$about" || return 1
    pointer_to $((gx + gw + fr - 1 - ft / 2)) $((gy - ft / 2)) && xdotool click 1
}
check "the close box of the about window can be clicked" close_box
check_ends_cleanly "closing the last window ends the program"

finish
