#!/usr/bin/env bash
# Runs a command against a private Xvfb on a free display: with-xvfb.sh COMMAND [ARGS...].
# The one place that starts an X server for the tests, the demo and the Wine runs: each gets a
# display of its own, so that runs side by side never see each other's windows. The command finds
# the server's process in XVFB_PID (to kill it under a plugin). The server is stopped however the
# command ends, and the command's exit status is kept.
set -euo pipefail

displayFile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$displayFile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$displayFile"' EXIT

# Xvfb writes the display number once it accepts connections.
for _ in $(seq 200); do
    [ -s "$displayFile" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[ -s "$displayFile" ] || { echo "with-xvfb.sh: Xvfb gave no display within 10 s" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$displayFile")"
export DISPLAY
export XVFB_PID=$xvfb

"$@"
