#!/usr/bin/env bash
# Runs a command with a Windows environment under Wine: run-under-wine.sh BUILD_FOLDER COMMAND...
# One fresh Wine prefix per run in BUILD_FOLDER/wine-prefix, shared by everything the command
# starts; a private X display (tests/support/with-xvfb.sh) before any wineserver (a wineserver
# started without a display keeps failing to create windows); a UTF-8 locale so that non-ASCII
# file names map to the same bytes on both sides. Wineserver and the display are stopped on every
# way out, in that order.
set -euo pipefail

if (($# < 2)); then
    echo "usage: $0 BUILD_FOLDER COMMAND..." >&2
    exit 2
fi

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for program in "$wine" "$wineserver" Xvfb; do
    if ! command -v "$program" >/dev/null; then
        echo "$program is missing: run scripts/install-deps.sh" >&2
        exit 2
    fi
done
if [[ -z ${XVFB_PID:-} ]]; then
    exec "$(dirname "$0")/../support/with-xvfb.sh" "$0" "$@"
fi
build=$(cd "$1" && pwd)
shift

export WINEPREFIX=$build/wine-prefix
# Wine finds its server through a folder in TMPDIR, so every Wine program of this run must see
# the same TMPDIR; programs that give their children a private TMPDIR (the Stream Deck simulator
# does) pass WINE_TMPDIR on to Wine instead. The folder also keeps the run's leftovers in one place.
export WINE_TMPDIR=$build/wine-tmp
export TMPDIR=$WINE_TMPDIR
rm -rf "$WINEPREFIX" "$WINE_TMPDIR"
mkdir -p "$WINEPREFIX" "$WINE_TMPDIR"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or Gecko into the prefix
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
unset WINEARCH

cleanup() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$(date +%s%N)
"$wineserver" -p  # stays up for the whole run, so every later program starts in a fraction of a second
"$wine" wineboot -i >/dev/null 2>&1
echo "Wine prefix ready in $((($(date +%s%N) - start) / 1000000)) ms on display $DISPLAY"

"$@"
