#!/usr/bin/env bash
# The program started in a share whose server has stopped answering (a FUSE file
# system of the test's own whose listings never end): the window shows and serves
# "?", and "x" ends the program at once though its reads are stuck.
. "$(dirname "$0")/lib.sh"

if [ ! -e /dev/fuse ]; then
    echo "SKIP: /dev/fuse is missing, so no share can be mounted here"
    exit 77
fi

about_label=(196 8)
# Outside the scratch folder, which goes only once nothing can hang on it.
share=$(mktemp -d /tmp/tabulino-share.XXXXXX)
server_pid=""
# The share's server goes first: its end makes every listing still stuck on it
# fail. Then the share is unmounted (lazily if still in use) and the program ended.
stop_server() {
    if [ -n "$server_pid" ]; then
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}
end_share() {
    stop_server
    fusermount3 -uz "$share" 2>/dev/null || umount -l "$share" 2>/dev/null || true
    rmdir "$share" 2>/dev/null || true
    cleanup
}
trap end_share EXIT

"$TABULINO_SLOWSHARE" "$share" forever >>"$app_log" 2>&1 &
server_pid=$!
share_mounted() { grep -q " $share fuse" /proc/mounts; }
require "the hung share is mounted" eventually share_mounted

start_program "$share"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the main window is shown while its folder cannot be read" [ -n "$main" ]

click_in "$main" "${about_label[@]}"
about=$(wait_window '^\?$') || true
require "a click on \"?\" is served during the read" [ -n "$about" ]
xdotool windowactivate --sync "$about" key --clearmodifiers alt+F4 || true
check "the about window closes" eventually has_no_window '^\?$'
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
