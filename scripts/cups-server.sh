#!/usr/bin/env bash
# A private CUPS server for the tests, touching nothing of the system's own: its
# configuration, spool, logs and socket live in one folder, with one raw queue that
# captures every job as a file, set as the default printer.
#
#   cups-server.sh start   start it (nothing to do if it already runs); prints the environment
#   cups-server.sh stop    stop it and remove its folder (nothing to do if it is not there)
#   cups-server.sh env     print the environment the tests use, as shell exports
#
# The folder is $TABULINO_CUPS_DIR (default: /tmp/tabulino-cups-<uid>). cupsd runs
# backends as lp, so the folder must lie where lp can reach it (not under /root).
# Lines in $TABULINO_CUPSD_CONF are added to cupsd.conf (tests of server limits).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
P=${TABULINO_CUPS_DIR:-${TMPDIR:-/tmp}/tabulino-cups-$(id -u)}
queue=tabulino-test
sock=$P/cups.sock
marker=$P/.tabulino-cups

die() { echo "cups-server.sh: $*" >&2; exit 1; }

. "$here/proc.sh"

print_env() {
    printf 'export CUPS_SERVER=%q\n' "$sock"
    printf 'export TABULINO_CAPTURE_DIR=%q\n' "$P/out"
    printf 'export TABULINO_CUPS_QUEUE=%q\n' "$queue"
}

# Only our own cupsd, started with this folder's configuration.
server_pid() {
    local conf
    # The folder's name taken literally in the pattern.
    conf=$(sed 's#[][\.*^$+?(){}|]#\\&#g' <<<"$P/root/cupsd.conf")
    own_pid "$P/cupsd.pid" "$conf"
}

answers() {
    CUPS_SERVER=$sock LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running'
}

stop() {
    local pid
    if pid=$(server_pid); then end_process "$pid" 100; fi
    if [ -e "$P" ]; then
        [ -f "$marker" ] || die "$P is not a folder of this script; not removing it"
        rm -rf -- "$P"
    fi
}

configure() {
    [ ! -L "$P" ] || die "$P is a symbolic link"
    mkdir -m 755 -- "$P"
    touch "$marker"
    mkdir -p "$P/root/ppd" "$P/root/ssl" "$P/spool/tmp" "$P/cache" "$P/state" "$P/log" "$P/bin/backend" "$P/out"
    chmod 755 "$P/root" "$P/bin" "$P/bin/backend" "$P/out"

    local user_lines=""
    if [ "$(id -u)" -eq 0 ]; then
        # cupsd will not run jobs as root; lp writes the captured files.
        user_lines=$'User lp\nGroup lp'
        chown lp:lp "$P/out"
    fi

    cat >"$P/root/cups-files.conf" <<CONF
ServerRoot $P/root
RequestRoot $P/spool
TempDir $P/spool/tmp
CacheDir $P/cache
StateDir $P/state
ServerBin $P/bin
DataDir /usr/share/cups
ErrorLog $P/log/error_log
AccessLog $P/log/access_log
PageLog $P/log/page_log
FileDevice Yes
$user_lines
CONF

    cat >"$P/root/cupsd.conf" <<CONF
Listen $sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultPaperSize A4
LogLevel info
MaxLogSize 0
ErrorPolicy abort-job
${TABULINO_CUPSD_CONF:-}
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

    local d
    for d in /usr/lib/cups/*; do
        [ "$(basename "$d")" = backend ] || ln -s "$d" "$P/bin/$(basename "$d")"
    done
    # cupsd refuses a backend that others may write to.
    install -m 755 "$here/capture-backend" "$P/bin/backend/capture"
}

launch() {
    local i
    stop
    configure
    cupsd -t -c "$P/root/cupsd.conf" -s "$P/root/cups-files.conf" >"$P/log/check" 2>&1 ||
        die "configuration refused: $(cat "$P/log/check")"
    # Own session and no inherited output, so whoever started us is not kept waiting.
    setsid cupsd -f -c "$P/root/cupsd.conf" -s "$P/root/cups-files.conf" \
        </dev/null >>"$P/log/cupsd.out" 2>&1 &
    echo $! >"$P/cupsd.pid"
    for ((i = 0; i < 300; i++)); do
        answers && return
        alive "$(cat "$P/cupsd.pid")" ||
            die "cupsd stopped: $(tail -n 20 "$P/log/error_log" "$P/log/cupsd.out" 2>/dev/null)"
        sleep 0.1
    done
    die "cupsd does not answer on $sock"
}

start() {
    if ! server_pid >/dev/null || ! answers; then
        launch
    fi
    # Also on a server left running: the queue as the tests expect it, accepting,
    # enabled and the default. Raw queues are deprecated but still hand the job's
    # bytes over unchanged.
    CUPS_SERVER=$sock lpadmin -p "$queue" -E -v "capture:$P/out" -m raw 2>"$P/log/lpadmin" ||
        die "lpadmin: $(cat "$P/log/lpadmin")"
    CUPS_SERVER=$sock lpadmin -d "$queue"
    CUPS_SERVER=$sock LC_ALL=C lpstat -d | grep -qF "$queue" || die "$queue is not the default printer"
    print_env
}

case ${1:-} in
start) start ;;
stop) stop ;;
env) print_env ;;
*) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
