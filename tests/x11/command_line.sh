#!/usr/bin/env bash
# tabulino CARTELLA, as a file manager's "Apri con" runs it: the folder tree and the
# file list start on that folder, wherever the program was started from. A folder
# that cannot be read is reported in a box titled "Tabulino", then the window opens
# on the current folder. The lists are read as a screen reader reads them.
[ -n "${TABULINO_OWN_BUS:-}" ] || TABULINO_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/a11y.sh"

here=$(fixture_folder)
: >"$here/qui.txt"
mkdir "$here/Foto d'estate è"
: >"$here/Foto d'estate è/b.jpg"
: >"$here/Foto d'estate è/a.jpg"
mkdir "$here/Foto d'estate è/album"
# A name that is not UTF-8 (Latin-1 "café"), as an older disk or share gives it.
latin1=$(printf 'caf\xe9')
mkdir "$here/$latin1"
: >"$here/$latin1/menù"

# One run per row: the argument as given, the open folder's entry in the tree, the
# files; qt_options go before the argument.
qt_options=()
run_with() {
    local argument=$1 folder_name=$2
    shift 2
    start_program "$here" "$TABULINO" ${qt_options[@]+"${qt_options[@]}"} "$argument"
    main=$(wait_window '^Tabulino v1\.0$') || true
    require "\"tabulino ${qt_options[*]+${qt_options[*]} }$argument\" shows the window" [ -n "$main" ]
    require "the program is on the accessibility bus" eventually read_tree
    check "no box is shown" has_no_window '^Tabulino$'
    check "the file list holds that folder's files" eventually lists_exactly File "$@"
    check "the folder tree is open on \"$folder_name\"" has_state "list item" "$folder_name" selected
    click_in "$main" "${close_label[@]}"
    check_ends_cleanly "\"x\" ends it"
}
run_with "$here/Foto d'estate è" "Foto d'estate è" a.jpg b.jpg
run_with "Foto d'estate è/" "Foto d'estate è" a.jpg b.jpg
run_with "Foto d'estate è/album" album
# The folder is taken as the system gives its bytes, after Qt's own options.
run_with "$latin1" "caf�E9" menù
qt_options=(-style Fusion)
run_with "$here/$latin1" "caf�E9" menù
qt_options=()

# A folder that is not there: the box first, then the window on the current folder.
start_program "$here" "$TABULINO" "$here/non-esiste"
box=$(wait_window '^Tabulino$') || true
require "a box titled \"Tabulino\" says the folder cannot be read" [ -n "$box" ]
eventually read_tree || true
says_folder() {
    why=$(awk -F'\t' '$2 == "label" { print $3 }' "$scratch/tree" | tr '\n' '|')
    grep -q "non-esiste" <<<"$why"
}
check "it names the folder" says_folder
# The folder is looked up off the window's thread: the window shows at once and the
# box comes over it once the look-up has failed.
check "the main window shows with the box" has_window '^Tabulino v1\.0$'
eventually is_active "$box" || true
# A box that comes later than anything the user did takes no key for its first
# moment, its button greyed: Return goes in once the button takes it.
eventually has_state "push button" OK enabled || true
xdotool key Return
main=$(wait_window '^Tabulino v1\.0$') || true
require "after it the window shows" [ -n "$main" ]
check "on the current folder" eventually lists_exactly File qui.txt
click_in "$main" "${close_label[@]}"
check_ends_cleanly "\"x\" ends it"

# The folder it is started in is only listed: a library of the same name as one the
# program uses, lying there, is not loaded in place of the system's.
# awk reads to the end: leaving early would end ldconfig on a broken pipe.
system_zlib=$(ldconfig -p | awk '$1 == "libz.so.1" && /x86-64/ && !found { found = $NF } END { print found }')
require "the system's zlib is found" [ -n "$system_zlib" ]
cp "$system_zlib" "$here/libz.so.1"
start_program "$here"
main=$(wait_window '^Tabulino v1\.0$') || true
require "started among libraries, it shows the window" [ -n "$main" ]
loads_system_zlib() {
    why="loaded: $(grep -o '/[^ ]*libz\.so[^ ]*' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')"
    ! grep -qF " $(cd "$here" && pwd -P)/libz.so.1" "/proc/$app_pid/maps" && grep -q '/libz\.so' "/proc/$app_pid/maps"
}
check "it loads the system's zlib, not the one in the folder" loads_system_zlib
click_in "$main" "${close_label[@]}"
check_ends_cleanly "\"x\" ends it"

finish
