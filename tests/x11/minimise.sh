#!/usr/bin/env bash
# "-" minimises the main window; the window manager restores it, in the same place and
# with the same outline and task-bar setting.
. "$(dirname "$0")/lib.sh"

minimise_label=(589 12)

start_program "$(fixture_folder)"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window is shown" [ -n "$main" ]
check "it has its outline" eventually has_outline "$main"
geometry "$main"
before="$gx $gy $gw $gh"

click_in "$main" "${minimise_label[@]}"
check "a click on \"-\" makes it iconic" eventually wm_state_is "$main" Iconic
check "hidden (_NET_WM_STATE_HIDDEN)" eventually has_net_state "$main" _NET_WM_STATE_HIDDEN
check "and no longer on the screen" eventually not_viewable "$main"
check "the program goes on" program_running

# Away from the window, so no tooltip covers it when it comes back.
pointer_to 0 0
# What a task switcher does: ask the window manager to activate the window.
xdotool windowactivate "$main" || true
check "activating restores it" eventually wm_state_is "$main" Normal
check "it is on the screen again" eventually is_viewable "$main"
check "no longer hidden" lacks_net_state "$main" _NET_WM_STATE_HIDDEN
check "in the same place, at the same size" is_at "$main" ${before}
check "with the same outline" eventually has_outline "$main"
check "the X server still holds its shape" has_bounding_shape "$main" 659 506
check "still without a task-bar button" has_net_state "$main" _NET_WM_STATE_SKIP_TASKBAR

finish
