#!/usr/bin/env bash
# Installs the Debian packages Tabulino needs. "run" installs what the program needs,
# "test" adds what the test suite, the benchmarks and the artwork checks need.
set -euo pipefail
what=${1:-run}

run_pkgs=(g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-translations-l10n libcups2-dev libicu-dev libxcb1-dev libfontconfig-dev zlib1g-dev
  # Printing: shaping and font subsetting for the PDF (harfbuzz-subset).
  libharfbuzz-dev
  fonts-liberation fonts-dejavu-core
  # Printing: control pictures for control characters left in a printed line.
  fonts-symbola)
test_pkgs=(cups cups-client poppler-utils paps
  # Reading a PDF back strictly: its structure, and its text as the character map says.
  qpdf python3-pdfminer
  # A CJK font in the print tests' fallback order.
  fonts-wqy-microhei
  # A slow or hung share for the tests of folder reads: a FUSE file system of their own.
  fuse3 libfuse3-dev
  xvfb openbox x11-utils xdotool imagemagick
  # Only the artwork generator (tools/) writes GIF and JPEG itself; the program and the
  # tests read pictures with Qt's own image readers (libqt6gui6, through qt6-base-dev).
  libgif-dev libjpeg62-turbo-dev
  desktop-file-utils appstream time
  # What a screen reader sees: the accessibility bus and a client that walks it.
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  # The check of the include graph.
  python3
  # The Debian package: its dependencies computed, then checked.
  dpkg-dev file lintian)

pkgs=("${run_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
