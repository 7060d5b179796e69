#!/usr/bin/env bash
# Dragging the main window by its bare surface with the left button moves it; a drag
# that starts on a control, or with another button, does not.
. "$(dirname "$0")/lib.sh"

# what | button | press at (window x, y) | pointer moved by (dx, dy) | window moved by
# The rows run in order on one window. A drag that should not move the window is
# followed by one that should, so a move it caused by mistake shows in the next
# row's place.
drags=(
    "a left drag on the surface|1|5 300|100 50|100 50"
    "a right drag on the surface|3|5 300|60 30|0 0"
    "a left drag on the \"=\" label|1|608 5|-60 40|0 0"
    "a left drag on the rule under the file list|1|300 328|50 -40|0 0"
    "a left drag on the surface, right margin|1|650 300|-80 -120|-80 -120"
    "a left drag past the screen's left edge|1|650 300|-700 0|-700 0"
)

steps=10

start_program "$(fixture_folder)"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window is shown" [ -n "$main" ]
geometry "$main"
x=$gx y=$gy

# The pointer moves where the window's point should go; the window can go off the
# screen, the pointer cannot, so each drag starts where the window is now.
for row in "${drags[@]}"; do
    IFS='|' read -r what button at by moved <<<"$row"
    read -r px py <<<"$at"
    read -r dx dy <<<"$by"
    read -r mx my <<<"$moved"
    geometry "$main"
    pointer_to $((gx + px)) $((gy + py))
    xdotool mousedown "$button"
    for ((i = 1; i <= steps; i++)); do
        pointer_to $((gx + px + dx * i / steps)) $((gy + py + dy * i / steps))
    done
    xdotool mouseup "$button"
    x=$((x + mx)) y=$((y + my))
    check "$what: the window is at ($x, $y)" eventually is_at "$main" "$x" "$y" 659 506
done

finish
