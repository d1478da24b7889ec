#!/usr/bin/env bash
# Runs one end-to-end scenario: a private X server on a free display, then the Stream Deck
# simulator, which starts the Lumetra stand-in and the plugin as the scenario says.
# Whatever this started is stopped on every way out.
# usage: run-scenario.sh BIN_DIR SCENARIO_FILE
set -euo pipefail
bin=$1
scenario=$2
simulator=$(cd "$(dirname "$0")/../../tools/streamdeck-sim" && pwd)

work=$(mktemp -d)
xvfb=
sim=
cleanup() {
    if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# -displayfd picks a free display and writes its number once the server accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
    if grep -q '^[0-9]\+$' "$work/display" 2>/dev/null; then break; fi
    if ! kill -0 "$xvfb" 2>/dev/null; then cat "$work/xvfb.log" >&2; exit 1; fi
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"

node "$simulator/cli.js" --plugin "$bin/lumetra-plugin" --lumetra-sim "$bin/lumetra-sim" --scenario "$scenario" &
sim=$!
status=0
wait "$sim" || status=$?
sim=
exit "$status"
