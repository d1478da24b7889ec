#!/usr/bin/env bash
# The browser tests alone: the property inspector and the simulator's page in Debian's Chromium,
# headless, as the CTest tests labelled browser of a configured build folder.
# usage: browser-tests.sh [BUILD_FOLDER]  (default build; its bin/ holds the plugin and the Lumetra stand-in)
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir "${1:-build}" -L browser --output-on-failure
