#!/usr/bin/env bash
# The main window as a screen reader sees it over AT-SPI: every control a user
# operates is named in Italian with its proper role, the glyphs and the logo are
# buttons named in words, and all of them are reached and used from the keyboard.
[ -n "${TABULINO_OWN_BUS:-}" ] || TABULINO_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/a11y.sh"

start_program "$(fixture_folder)"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the window \"Tabulino v1.0\" is shown" [ -n "$main" ]
require "the program is on the accessibility bus" eventually read_tree

while IFS=$'\t' read -r role name; do
    check "$role \"$name\"" has_object "$role" "$name"
done <<'OBJECTS'
list	Cartelle
list	File
list	Lista di stampa
text	Titolo
text	Font Size
combo box	Font
push button	Seleziona cartella >>>
push button	Aggiungi alla lista >>>
push button	Cancella tutta la lista >
push button	Stampa
push button	Riduci a icona
push button	Chiudi
push button	Informazioni su Tabulino
push button	Crediti
OBJECTS

# Controls a user operates, outside the font box's own parts, all have a name; no
# glyph is read out as itself.
unnamed() {
    why=$(awk -F'\t' '$1 <= 3 && $2 ~ /^(push button|text|list|combo box|check box|radio button)$/ && $3 == "" {
        printf "%s%s", sep, $2; sep = ", " }' "$scratch/tree")
    [ -z "$why" ]
}
check "no operated control without a name" unnamed
glyphs() {
    why=$(awk -F'\t' '$3 ~ /^[-x?=]$/ { printf "%s \"%s\" ", $2, $3 }' "$scratch/tree")
    [ -z "$why" ]
}
check "no control called \"-\", \"x\", \"?\" or \"=\"" glyphs
for b in "Riduci a icona" "Chiudi" "Informazioni su Tabulino" "Crediti"; do
    check "\"$b\" takes the keyboard focus" has_state "push button" "$b" focusable
done

# --- keys --------------------------------------------------------------------------
about_is_shown() { has_window '^\?$'; }
about_is_gone() { has_no_window '^\?$'; }
# The window manager does not hand the focus back when the about window closes; the
# user would click the main window, the test activates it (its focused control stays).
main_is_active() { is_active "$main"; }
back_to_main() { xdotool windowactivate "$main" 2>/dev/null || true; eventually main_is_active; }
# Escape in the about window that has just opened closes it; the main window is active again.
escape_closes_about() {
    about=$(windows_named '^\?$' | head -n 1)
    [ -z "$about" ] || eventually is_active "$about" || true
    xdotool key Escape
    check "Escape closes it" eventually about_is_gone
    require "the main window has the focus again" back_to_main
}

xdotool key F1
check "F1 opens the about window" eventually about_is_shown
escape_closes_about

# The glyph "x" as it looks without and with the focus: a visible mark, nothing else moved.
glyph_crop() {
    geometry "$main"
    shoot && convert "$scratch/screen.png" -crop "17x16+$((gx + 616))+$gy" +repage "$scratch/$1.png"
}
glyph_crop plain
# From the folder tree, the layout's tab stops (Stampa is disabled), then the glyphs.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab
check "nine Tabs from the folder tree reach \"Chiudi\"" eventually has_state "push button" "Chiudi" focused
glyph_crop focused
marked() {
    why="the glyph looks the same with the focus"
    ! compare -metric AE "$scratch/plain.png" "$scratch/focused.png" null: 2>/dev/null
}
check "the focus on \"x\" is visible" marked

xdotool key Tab
check "then \"Riduci a icona\"" eventually has_state "push button" "Riduci a icona" focused
xdotool key Tab
check "then \"Informazioni su Tabulino\"" eventually has_state "push button" "Informazioni su Tabulino" focused
xdotool key space
check "Space on it opens the about window" eventually about_is_shown
xdotool key Escape
check "Escape closes it again" eventually about_is_gone
require "the main window has the focus again" back_to_main
xdotool key Tab
check "then \"Crediti\"" eventually has_state "push button" "Crediti" focused
xdotool key Return
credits=$(wait_window '^Tabulino$') || true
check "Return on it shows the credits box" [ -n "$credits" ]
[ -z "$credits" ] || eventually is_active "$credits" || true
xdotool key Return
check "Return closes the box" eventually has_no_window '^Tabulino$'
require "the main window has the focus again" back_to_main

# A screen reader's own press reaches the about window too.
atspi press "$app_pid" "Informazioni su Tabulino" 2>>"$app_log" || true
check "the press action of \"Informazioni su Tabulino\" opens the about window" eventually about_is_shown
escape_closes_about

# Back to "Riduci a icona": it minimises; restored, Shift+Tab reaches "Chiudi", and Return ends the program.
xdotool key --delay 50 shift+Tab shift+Tab
check "Shift+Tab goes back to \"Riduci a icona\"" eventually has_state "push button" "Riduci a icona" focused
xdotool key Return
check "Return on it minimises the window" eventually wm_state_is "$main" Iconic
xdotool windowactivate "$main" 2>/dev/null || true
require "activating restores it" eventually wm_state_is "$main" Normal
eventually main_is_active || true
xdotool key shift+Tab
check "Shift+Tab reaches \"Chiudi\"" eventually has_state "push button" "Chiudi" focused
xdotool key Return
check_ends_cleanly "Return on \"Chiudi\" ends the program"

finish
