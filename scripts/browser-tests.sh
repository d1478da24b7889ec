#!/usr/bin/env bash
# The browser tests: the property inspector and the simulator's page in Debian's Chromium, headless.
# Usage: browser-tests.sh [BUILD_FOLDER]  (default build; its bin/ holds the plugin and the Lumetra stand-in)
set -euo pipefail
cd "$(dirname "$0")/.."
export LUMETRA_BUILD_DIR=${1:-build}

npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error >/dev/null
tools/streamdeck-sim/install.sh >/dev/null
cd tests/browser
node --test --test-concurrency=1
