#!/usr/bin/env bash
# Everything CI runs: the suites in a plain build, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer. Any failure or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() { printf '\n==== %s\n' "$*"; }

stage "plain build"
scripts/build.sh build RelWithDebInfo
ctest --test-dir build --output-on-failure

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan Debug "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure

stage "ThreadSanitizer"
scripts/build.sh build-tsan Debug "-fsanitize=thread -Wno-tsan"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure

stage "fuzzing: kept inputs and regressions, then 15 s for each target"
fuzz/run-fuzz.sh 15

stage "Stream Deck bundle validation"
scripts/validate-bundle.sh

stage "browser tests: the property inspector and the simulator's page"
scripts/browser-tests.sh build

stage "Windows: cross build, bundle in dist/, tests under Wine"
windows_start=$SECONDS
scripts/build-windows.sh build/bin
tests/windows/run-under-wine.sh build-windows ctest --test-dir build-windows --output-on-failure
echo "Windows stage: $((SECONDS - windows_start)) s"
