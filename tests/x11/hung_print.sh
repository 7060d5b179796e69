#!/usr/bin/env bash
# A print service that stops answering (the private print server's cupsd stopped
# with SIGSTOP) while the user prints: the window goes on answering, "x" ends the
# program at once, and nothing is printed, neither half nor twice, once the
# service goes on.
#
# From CTest besides lib.sh's: CUPS_SERVER, TABULINO_CUPS_DIR, TABULINO_CAPTURE_DIR.
. "$(dirname "$0")/lib.sh"

add_to_list=(100 384) # "Aggiungi alla lista >>>"
print_button=(144 440) # "Stampa"
about_label=(196 8)   # "?"

cupsd_pid=$(cat "$TABULINO_CUPS_DIR/cupsd.pid")
resume_service() { kill -CONT "$cupsd_pid" 2>/dev/null || true; }
# The service is resumed however the test ends, so later tests are not stuck.
trap 'resume_service; cleanup' EXIT

jobs_done() { find "$TABULINO_CAPTURE_DIR" -maxdepth 1 -name 'job-*' | sort; }

folder=$(fixture_folder)
: >"$folder/a.txt"
start_program "$folder"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the window \"Tabulino v1.0\" is shown" [ -n "$main" ]
click_in "$main" "${add_to_list[@]}"
before=$(jobs_done)

require "the print service is stopped" kill -STOP "$cupsd_pid"
click_in "$main" "${print_button[@]}"
box=$(wait_window '^Tabulino$') || true
require "\"Stampa\" asks its question" [ -n "$box" ]
eventually is_active "$box" || true
xdotool key Return
check "the question closes" eventually has_no_window '^Tabulino$'

# The print now waits on the stopped service; the window still serves clicks.
click_in "$main" "${about_label[@]}"
check "a click on \"?\" during the print shows the about window" eventually has_window '^\?$'
check "no failure is shown yet" has_no_window '^Tabulino$'

# The about window would keep the program alive: closed first, as its user would.
about=$(windows_named '^\?$' | head -n 1)
# Alt+F4, the window manager's close key, as a user closes it.
[ -z "$about" ] || xdotool windowactivate --sync "$about" key --clearmodifiers alt+F4 || true
check "the about window closes during the print" eventually has_no_window '^\?$'
click_in "$main" "${close_label[@]}"
ended_at=${EPOCHREALTIME/./}
wait_limit=5 check_ends_cleanly "\"x\" ends the program while the service is stopped"
echo "# the program ended $(((${EPOCHREALTIME/./} - ended_at) / 1000)) ms after its last window closed"

resume_service
# A job sent now is printed alone: the queue prints in order, so no part of the
# stopped print can still come after it.
id=$(CUPS_SERVER=$CUPS_SERVER lp -t check /etc/hostname | sed -n 's/.*-\([0-9]*\) .*/\1/p')
after_job() { [ -e "$TABULINO_CAPTURE_DIR/job-$id" ]; }
wait_limit=60 require "a later job is printed" eventually after_job
new=$(comm -13 <(echo "$before") <(jobs_done))
why=$new
check "nothing of the stopped print was printed" [ "$new" = "$TABULINO_CAPTURE_DIR/job-$id" ]

finish
