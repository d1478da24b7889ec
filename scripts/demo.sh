#!/usr/bin/env bash
# The whole system for a person to watch: the Stream Deck simulator with the default profile
# starts the Lumetra stand-in (on a private X server when there is no display) and the plugin,
# and plays a narrated session with measured latencies. With a terminal on standard input the
# deck then stays for the person to press keys; without one the demo ends with exit code 0.
# Nothing it started is left running on any way out.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${LUMETRA_BIN:-build/bin}  # LUMETRA_BIN: another build folder's bin/, to try a build of one's own
simulator=tools/streamdeck-sim

tools/streamdeck-sim/install.sh

work=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
    # -displayfd picks a free display and writes its number once the server accepts clients.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 200); do
        if grep -q '^[0-9]\+$' "$work/display" 2>/dev/null; then break; fi
        if ! kill -0 "$xvfb" 2>/dev/null; then cat "$work/xvfb.log" >&2; exit 1; fi
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$work/display")"
    echo "No display: Lumetra's window is on a private X server ($DISPLAY)."
fi

args=(
    --plugin "$bin/lumetra-plugin"
    --lumetra-sim "$bin/lumetra-sim"
    --profile "$simulator/profiles/default.json"
    --scenario "$simulator/scenarios/demo.scenario"
    --narrate
    --interactive
)
node "$simulator/cli.js" "${args[@]}"
