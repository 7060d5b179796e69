#!/usr/bin/env bash
# The Debian package, as a user gets it: built with CPack, checked by lintian,
# installed with apt, used (one list printed through the installed /usr/bin/tabulino
# to the private print server, on the private X server), then purged, leaving
# nothing behind. It changes the machine's packages, so it runs only as root (CI's
# throwaway machine) and skips otherwise; whatever happens, the trap puts the
# machine's packages back as they were.
#
# From CTest besides lib.sh's: TABULINO_ROOT (the sources), TABULINO_PACKAGE_BUILD_DIR
# (a build tree of its own for the package), CUPS_SERVER and TABULINO_CAPTURE_DIR.
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
! dpkg-query -W -f='${Status}' tabulino 2>/dev/null | grep -q 'installed' ||
    skip "a tabulino package is already installed on this machine; it is left alone"

. "$(dirname "$0")/lib.sh"

installed_packages() { dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' | awk '$2 ~ /^.i/ { print $1 }' | sort; }
before=$(installed_packages)

# Whatever happens: tabulino purged, and any package it brought in with it.
put_back() {
    cleanup
    if dpkg-query -W tabulino >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tabulino >/dev/null 2>&1 || true
    fi
    local added
    added=$(comm -13 <(echo "$before") <(installed_packages))
    if [ -n "$added" ]; then
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $added >/dev/null 2>&1 || true
    fi
}
trap put_back EXIT

# --- build ----------------------------------------------------------------------------
build=$TABULINO_PACKAGE_BUILD_DIR
require "the package's build tree is configured" \
    cmake -S "$TABULINO_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTABULINO_BUILD_TESTS=OFF -DTABULINO_BUILD_BENCH=OFF -DTABULINO_BUILD_TOOLS=OFF >"$scratch/configure.log"
rm -f "$build"/tabulino_*.deb
require "cmake --build ... --target package builds it" \
    cmake --build "$build" --target package -j2 >"$scratch/build.log"
version=$(dpkg-deb -f "$build"/tabulino_*.deb Version 2>/dev/null)
deb=$build/tabulino_${version}_$(dpkg --print-architecture).deb
require "it is named tabulino_<version>_<arch>.deb" [ -f "$deb" ]
echo "# $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
depends_on() { why="Depends: $depends"; grep -Eq "(^|, )$1( |,|$)" <<<"$depends"; }
check "its dependencies are computed: libcups2 for the print module" depends_on libcups2
check "Qt's widgets" depends_on libqt6widgets6
check "and the X11 client library" depends_on libxcb1

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's#^\./#/#')
holds() { why="not in the package"; grep -qxF "$1" <<<"$contents"; }
for f in /usr/bin/tabulino /usr/lib/tabulino/tabulino-cups.so \
    /usr/share/applications/org.example.Tabulino.desktop /usr/share/metainfo/org.example.Tabulino.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/org.example.Tabulino.png /usr/share/doc/tabulino/copyright \
    /usr/share/doc/tabulino/changelog.gz; do
    check "it installs $f" holds "$f"
done
no_lintian_errors() {
    lintian "$deb" >"$scratch/lintian" 2>&1
    why=$'\n'$(sed 's/^/    /' "$scratch/lintian")
    ! grep -q '^E:' "$scratch/lintian"
}
check "lintian finds no errors" no_lintian_errors

# --- install and use ------------------------------------------------------------------
require "apt installs it" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/install.log" 2>&1
files=$(dpkg -L tabulino)
brought_in=$(comm -13 <(echo "$before") <(installed_packages) | grep -vx tabulino || true)
why="also installed: $brought_in"
check "and nothing but it" [ -z "$brought_in" ]
# zcat, not man -w: man-db may be missing, and this also checks the compression.
has_manual() {
    why="$(ls -l /usr/share/man/man1/tabulino.1.gz 2>&1)"
    zcat /usr/share/man/man1/tabulino.1.gz 2>/dev/null | grep -q '^\.TH TABULINO 1 '
}
check "its manual page is installed (man tabulino)" has_manual

# Places of the controls in the main window, in pixels (the layout's twips / 15).
add_to_list=(100 384)
print_button=(144 440)
jobs_done() { find "$TABULINO_CAPTURE_DIR" -maxdepth 1 -name 'job-*' | sort; }

folder=$(fixture_folder)
: >"$folder/uno.txt"
: >"$folder/due.txt"
start_program "$folder" /usr/bin/tabulino "$folder"
main=$(wait_window '^Tabulino v1\.0$') || true
require "the installed program shows its window" [ -n "$main" ]
before_jobs=$(jobs_done)
click_in "$main" "${add_to_list[@]}"
click_in "$main" "${print_button[@]}"
box=$(wait_window '^Tabulino$') || true
require "\"Stampa\" asks first" [ -n "$box" ]
eventually is_active "$box" || true
xdotool key Return
new_job() { job=$(comm -13 <(echo "$before_jobs") <(jobs_done) | head -n 1); [ -n "$job" ]; }
require "the list reaches the printer" eventually new_job
printed() {
    local text
    text=$(pdftotext -layout "$job" -)
    why=$'\n'$(sed 's/^/    /' <<<"$text")
    grep -qF "$(cd "$folder" && pwd -P)" <<<"$text" && grep -qx 'due.txt' <<<"$text" && grep -qx 'uno.txt' <<<"$text"
}
check "with the folder and its files" printed
uses_installed_module() {
    why="loaded: $(grep -o '/[^ ]*tabulino-cups\.so' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')"
    grep -q ' /usr/lib/tabulino/tabulino-cups\.so$' "/proc/$app_pid/maps"
}
check "through the installed print module" uses_installed_module
click_in "$main" "${close_label[@]}"
check_ends_cleanly "\"x\" ends it"

# --- purge ------------------------------------------------------------------------------
require "apt purges it" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tabulino >"$scratch/purge.log" 2>&1
gone() { why="dpkg still knows it"; ! dpkg-query -W tabulino >/dev/null 2>&1; }
check "dpkg no longer knows it" gone
left=""
while read -r f; do
    [ -d "$f" ] && [ ! -L "$f" ] && continue
    [ ! -e "$f" ] || left+=" $f"
done <<<"$files"
for d in /usr/lib/tabulino /usr/share/doc/tabulino; do [ ! -e "$d" ] || left+=" $d"; done
why="left:$left"
check "none of its files is left" [ -z "$left" ]
why="$(diff <(echo "$before") <(installed_packages) | sed 's/^/    /')"
check "the installed packages are those of before" [ "$before" = "$(installed_packages)" ]

finish
