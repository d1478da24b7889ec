#!/usr/bin/env bash
# Everything CI runs, preset by preset (CMakePresets.json): the native suites in a plain build,
# under AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer; the fuzz
# targets' kept inputs and 15 s of fuzzing each; the Windows cross build with its tests under Wine,
# the bundle's validation, its version resource and a release package packed from the build. The
# browser tests run in the plain preset. Any failure or sanitizer report fails.
# usage: run-tests.sh [PRESET...]  (default: all, in this order; windows-cross needs plain's bin/)
# LUMETRA_BUILD_TAG=-x puts the build folders at build-x, build-x-asan, ... instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=${LUMETRA_BUILD_TAG:-}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(plain asan tsan fuzz windows-cross)

stage() { printf '\n==== %s\n' "$*"; }
times=()
total_start=$SECONDS
for preset in "${presets[@]}"; do
    stage "$preset"
    start=$SECONDS
    configure=()
    [ "$preset" = fuzz ] && configure=(-DFUZZ_SECONDS=15)
    cmake --preset "$preset" "${configure[@]}" >/dev/null
    cmake --build --preset "$preset"
    built=$SECONDS
    if [ "$preset" = windows-cross ]; then
        # One Wine prefix and display for the whole run.
        tests/windows/run-under-wine.sh "build$tag-windows" ctest --preset "$preset"
    else
        ctest --preset "$preset"
    fi
    times+=("$(printf '%-14s build %4d s, tests %4d s' "$preset" $((built - start)) $((SECONDS - built)))")
done
stage "times"
printf '%s\n' "${times[@]}"
echo "whole run: $((SECONDS - total_start)) s"
