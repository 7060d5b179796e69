#!/usr/bin/env bash
# A newcomer's first run: the program started by scripts/run.sh from a folder of
# theirs, then the typical use with mouse and keyboard, from the folder tree to the
# printed list on the default printer (the private print server's capture queue).
#
# From CTest besides lib.sh's: TABULINO_ROOT (the sources), TABULINO_RUN_BUILD_DIR (the
# build folder run.sh uses; the first run builds the program there), CUPS_SERVER and
# TABULINO_CAPTURE_DIR.
. "$(dirname "$0")/lib.sh"

# Places of the controls in the main window, in pixels (the layout's twips / 15).
tree=(16 72 169 201)          # folder tree: left, top, width, height
choose_folder=(100 297)       # "Seleziona cartella >>>"
add_to_list=(100 384)         # "Aggiungi alla lista >>>"
title_box=(412 356)
size_box=(84 439)
font_arrow=(161 466)          # the drop-down arrow at the font box's right end
print_button=(144 440)        # "Stampa"

folder=$(fixture_folder)
mkdir "$folder/documenti"
: >"$folder/documenti/b.txt"
: >"$folder/documenti/a.txt"
documenti=$(cd "$folder/documenti" && pwd -P)

expected=$(
    printf '%s\n' "Elenco di prova" ""
    printf '#%.0s' {1..42}
    echo
    printf -- '-%.0s' {1..70}
    echo
    printf '%s\n' "$documenti" "" "" a.txt b.txt
)

# The open folder's row in the tree is the one drawn highlighted; rows are all of
# its height and "documenti", its only subfolder, is the next one down. The column
# looked at is near the tree's right edge, clear of the names.
# Sets row_y to the middle of that next row, in window coordinates.
find_next_row() {
    local column top=-1 bottom=-1 i=0 c background
    shoot || return 1
    column=$(convert "$scratch/screen.png" -crop "1x$((tree[3] - 2))+$((gx + tree[0] + tree[2] - 6))+$((gy + tree[1] + 1))" \
        +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }')
    background=$(sort <<<"$column" | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
    while read -r c; do
        if [ "$c" != "$background" ]; then
            ((top >= 0)) || top=$i
            bottom=$i
        elif ((top >= 0)); then
            break
        fi
        i=$((i + 1))
    done <<<"$column"
    why="no highlighted row in the folder tree"
    ((top >= 0 && bottom - top >= 8)) || return 1
    row_y=$((tree[1] + 1 + bottom + 1 + (bottom - top + 1) / 2))
}

# The open list of the font box: the program's one visible window besides the main
# window that the window manager does not manage (sets popup).
font_list() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$app_pid" --class tabulino 2>/dev/null); do
        [ "$w" != "$main" ] || continue
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' || continue
        popup=$w
        return 0
    done
    return 1
}

# pick_font <row> <rows>: opens the font box's list and clicks its entry at that row.
pick_font() {
    click_in "$main" "${font_arrow[@]}"
    eventually font_list || { why="the list of the font box does not open"; return 1; }
    geometry "$popup"
    pointer_to $((gx + gw / 2)) $((gy + gh * (2 * $1 - 1) / (2 * $2)))
    xdotool click 1
    eventually not_viewable "$popup" || { why="the list stays open"; return 1; }
}

jobs_done() { find "$TABULINO_CAPTURE_DIR" -maxdepth 1 -name 'job-*' | sort; }

# print_and_confirm: "Stampa", then Return on the question; sets job to the captured file.
print_and_confirm() {
    local before box
    before=$(jobs_done)
    click_in "$main" "${print_button[@]}"
    box=$(wait_window '^Tabulino$') || { why="no question titled \"Tabulino\""; return 1; }
    eventually is_active "$box" || { why="the question does not get the focus"; return 1; }
    xdotool key Return
    eventually has_no_window '^Tabulino$' || { why="the question stays open"; return 1; }
    new_job() { job=$(comm -13 <(echo "$before") <(jobs_done) | head -n 1); [ -n "$job" ]; }
    eventually new_job || { why="nothing reached the printer"; return 1; }
}

printed_text() { pdftotext -layout "$1" - | tr -d '\f'; }

same_text() {
    local got
    got=$(printed_text "$1")
    why=$'\n'$(diff <(echo "$expected") <(echo "$got") | sed 's/^/    /')
    [ "$got" = "$expected" ]
}

uses_font() {
    why=$(pdffonts "$1" | awk 'NR > 2 { print $1 }' | tr '\n' ' ')
    grep -q "$2" <<<"$why"
}

# The height of a file name's box in points, for a 12 point font: the font's ascent
# and descent, about 1.15 times its size (8 points, the default, gives under 10).
set_in_size() {
    local h
    h=$(pdftotext -bbox "$1" - | awk -F'"' '/>a\.txt</ { print $8 - $4; exit }')
    why="height of \"a.txt\": ${h:-none} points"
    [ -n "$h" ] && awk -v h="$h" -v s="$2" 'BEGIN { exit !(h >= s && h <= s * 1.3) }'
}

# --- the run ----------------------------------------------------------------------

started=${EPOCHREALTIME/./}
start_program "$folder" env TABULINO_BUILD_DIR="$TABULINO_RUN_BUILD_DIR" bash "$TABULINO_ROOT/scripts/run.sh"
# The first run builds the program: wait for the build, then for the window.
shown_or_ended() { has_window '^Tabulino v1\.0$' || program_ended; }
wait_limit=800 eventually shown_or_ended || true
main=$(wait_window '^Tabulino v1\.0$') || true
require "scripts/run.sh shows the window \"Tabulino v1.0\"" [ -n "$main" ]
echo "# scripts/run.sh to the window: $(((${EPOCHREALTIME/./} - started) / 1000)) ms"

geometry "$main"
require "the open folder's next row is found in the folder tree" eventually find_next_row
pointer_to $((gx + tree[0] + 40)) $((gy + row_y))
xdotool click --repeat 2 --delay 80 1
click_in "$main" "${choose_folder[@]}"
click_in "$main" "${add_to_list[@]}"
click_in "$main" "${title_box[@]}"
xdotool type --delay 30 "Elenco di prova"
check "\"Arial\" is picked in the font box" pick_font 3 3
click_in "$main" "${size_box[@]}"
xdotool key ctrl+a type --delay 30 12
require "Stampa and Sì print" print_and_confirm
check "the document has the title, the rule and the folder's block" same_text "$job"
check "in Arial's metric twin, Liberation Sans" uses_font "$job" LiberationSans
check "at 12 points" set_in_size "$job" 12

# Another font: the same document set in it.
check "\"Times New Roman\" is picked in the font box" pick_font 1 3
require "Stampa and Sì print again" print_and_confirm
check "the same document again" same_text "$job"
check "in Times New Roman's metric twin, Liberation Serif" uses_font "$job" LiberationSerif

click_in "$main" "${close_label[@]}"
check_ends_cleanly "\"x\" ends the program"

finish
