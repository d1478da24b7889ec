#!/usr/bin/env bash
# Runs one end-to-end scenario: a private X server on a free display, then the Stream Deck
# simulator, which starts the Lumetra stand-in and the plugin as the scenario says and stops
# them on every way out.
# usage: run-scenario.sh BIN_DIR SCENARIO_FILE
set -euo pipefail
bin=$1
scenario=$2
simulator=$(cd "$(dirname "$0")/../../tools/streamdeck-sim" && pwd)

exec "$(dirname "$0")/../support/with-xvfb.sh" \
    node "$simulator/cli.js" --conformance lumetra --plugin "$bin/lumetra-plugin" --lumetra-sim "$bin/lumetra-sim" \
    --scenario "$scenario"
