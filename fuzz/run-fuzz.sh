#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, in build-fuzz), replays every kept input (the
# seed corpus and the regressions, each once a crash) and then fuzzes each target for SECONDS.
# usage: fuzz/run-fuzz.sh SECONDS
# New inputs go to a scratch corpus; a crash leaves its input in build-fuzz/artifacts/ and fails
# the run: add it under fuzz/regressions/<target>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz -DFUZZ_SECONDS="$1" >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
