#!/usr/bin/env bash
# The program given a folder on a share that does not answer even the look-up of
# that folder (a FUSE file system of the test's own): the window shows in its usual
# time, "?" is served, and "x" ends the program at once.
. "$(dirname "$0")/lib.sh"

mount_share 0 lookup=/nero

folder=$(fixture_folder)
start_program "$folder" "$TABULINO" "$share/nero"
wait_limit=5
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window shows while its folder's look-up hangs" [ -n "$main" ]

about_window_served "$main" "while the look-up hangs"

click_in "$main" "${close_label[@]}"
wait_limit=2
check "\"x\" ends the program with its look-up still stuck" eventually program_ended
wait_limit=20
stop_server
check_ends_cleanly "once the share's server is gone, nothing of the program is left"

finish
