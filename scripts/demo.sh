#!/usr/bin/env bash
# The whole system for a person to watch: the Stream Deck simulator with the default profile
# starts the Lumetra stand-in (on a private X server when there is no display) and the plugin,
# and plays a narrated session with measured latencies. With a terminal on standard input the
# deck then stays for the person to press keys; without one the demo ends with exit code 0.
# Nothing it started is left running on any way out. Further arguments go to the simulator (a
# test adds "--scenario FILE" to press every key after the narration).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${LUMETRA_BIN:-build/bin}  # LUMETRA_BIN: another build folder's bin/, to try a build of one's own
simulator=tools/streamdeck-sim

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: Lumetra's window goes on a private X server."
    exec tests/support/with-xvfb.sh "$0" "$@"
fi

tools/streamdeck-sim/install.sh

args=(
    --conformance lumetra
    --plugin "$bin/lumetra-plugin"
    --lumetra-sim "$bin/lumetra-sim"
    --profile "$simulator/profiles/default.json"
    --scenario "$simulator/scenarios/demo.scenario"
    --narrate
    --interactive
)
node "$simulator/cli.js" "${args[@]}" "$@"
