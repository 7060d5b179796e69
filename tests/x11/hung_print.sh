#!/usr/bin/env bash
# A print service that stops answering (the private print server's cupsd stopped
# with SIGSTOP) just before the user confirms a print, and "x" clicked at once: the
# window goes at once, and the confirmed print is carried through in the background.
# - The service goes on 3 s later: the job prints exactly once and whole, and the
#   program ends after that.
# - The service never goes on: at the bound the print is given up and the user is
#   told in a box titled "Tabulino"; nothing prints, neither half nor twice.
#
# From CTest besides lib.sh's: CUPS_SERVER, TABULINO_CUPS_DIR, TABULINO_CAPTURE_DIR.
. "$(dirname "$0")/lib.sh"

add_to_list=(100 384) # "Aggiungi alla lista >>>"
print_button=(144 440) # "Stampa"

cupsd_pid=$(cat "$TABULINO_CUPS_DIR/cupsd.pid")
resume_service() { kill -CONT "$cupsd_pid" 2>/dev/null || true; }
# The service is resumed however the test ends, so later tests are not stuck.
trap 'resume_service; cleanup' EXIT

jobs_done() { find "$TABULINO_CAPTURE_DIR" -maxdepth 1 -name 'job-*' | sort; }
new_jobs() { comm -13 <(echo "$before") <(jobs_done) | grep . || true; }
one_new_job() { [ "$(new_jobs | wc -l)" -eq 1 ]; }

# confirm_and_close <title file>: the list gets the folder's block, "Stampa" is
# confirmed with the service stopped, and "x" is clicked at once.
confirm_and_close() {
    local folder
    folder=$(fixture_folder)
    : >"$folder/$1"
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
    click_in "$main" "${close_label[@]}"
    wait_limit=2 check "\"x\" closes the window at once" eventually has_no_window '^Tabulino v1\.0$'
    check "the program goes on with the print" program_running
}

# --- the service answers again 3 s later ---------------------------------------
confirm_and_close resumed.txt
sleep 3
check "nothing was printed while the service was stopped" [ -z "$(new_jobs)" ]
resume_service
wait_limit=60 check "the confirmed print comes out" eventually one_new_job
job=$(new_jobs | head -n 1)
text=$( [ -n "$job" ] && pdftotext -layout "$job" - 2>/dev/null || true)
why="the job's text: $text"
check "whole: the title and the folder's file" eval '[[ "$text" == *"Dai un titolo alla lista"* && "$text" == *resumed.txt* ]]'
wait_limit=20 check_ends_cleanly "the program ends once the job is handed over"
sleep 2
check "it printed exactly once" one_new_job

# --- the service never answers ---------------------------------------------------
confirm_and_close never.txt
# The bound is 30 s without an answer: then the user is told, though the window is gone.
wait_limit=45
box=$(wait_window '^Tabulino$') || true
check "the failure is shown in a box titled \"Tabulino\"" [ -n "$box" ]
[ -z "$box" ] || { eventually is_active "$box" || true; xdotool windowactivate --sync "$box" key Return || true; }
wait_limit=10 check_ends_cleanly "the program ends once the box is closed"
resume_service
# A job sent now is printed alone: the queue prints in order, so nothing of the
# given-up print can come after it.
id=$(CUPS_SERVER=$CUPS_SERVER lp -t check /etc/hostname | sed -n 's/.*-\([0-9]*\) .*/\1/p')
after_job() { [ -e "$TABULINO_CAPTURE_DIR/job-$id" ]; }
wait_limit=60 require "a later job is printed" eventually after_job
sleep 2
new=$(new_jobs)
why=$new
check "nothing of the given-up print was printed" [ "$new" = "$TABULINO_CAPTURE_DIR/job-$id" ]

finish
