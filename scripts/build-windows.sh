#!/usr/bin/env bash
# Cross-builds the Windows plugin and its Wine test programs (the windows-cross preset, in
# build-windows) and assembles the bundle folder build-windows/bundle/com.korvane.lumetra.sdPlugin:
# the package folder with the stripped executable beside its manifest (the windows_bundle target).
# usage: build-windows.sh [NATIVE_BIN_DIR]
# NATIVE_BIN_DIR (default build/bin, the plain preset's) is where the Wine tests find the native
# lumetra-sim.
set -euo pipefail
cd "$(dirname "$0")/.."
native=()
[ $# -ge 1 ] && native=(-DNATIVE_TOOLS_DIR="$(realpath -m "$1")")
cmake --preset windows-cross "${native[@]}" >/dev/null
cmake --build --preset windows-cross
