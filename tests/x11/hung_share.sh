#!/usr/bin/env bash
# The program started in a share whose server has stopped answering (a FUSE file
# system of the test's own whose listings never end): the window shows and serves
# "?", and "x" ends the program at once though its reads are stuck.
. "$(dirname "$0")/lib.sh"

mount_share forever

start_program "$share"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window is shown while its folder cannot be read" [ -n "$main" ]

about_window_served "$main" "during the read"
check "the program goes on" program_running

click_in "$main" "${close_label[@]}"
# About a second: the read stuck in the share is left behind, not waited for. The
# window goes and the program is over; its last thread stays in the kernel, as any
# process's would, until the share answers or its server goes.
wait_limit=2
check "\"x\" ends the program with its read still stuck" eventually program_ended
wait_limit=20
stop_server
check_ends_cleanly "once the share's server is gone, nothing of the program is left"

finish
