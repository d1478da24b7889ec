#!/usr/bin/env bash
# One fuzz target's CTest test: fuzz-target.sh replay|SECONDS PROGRAM KEPT_DIR...
# replay: every kept input once. SECONDS: fuzzing from the kept inputs for that long; new inputs
# go to a scratch corpus, and a crash leaves its input in the build folder's artifacts/ (add it
# under fuzz/regressions/<target>/ with the fix).
set -euo pipefail
mode=$1
program=$2
shift 2
target=$(basename "$program")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

log=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$log" "$scratch"' EXIT
# -close_fd_mask=1: the plugin echoes names to standard output, which would drown the log.
if [ "$mode" = replay ]; then
    run=("$program" -runs=0 -close_fd_mask=1 "$@")
else
    artifacts=$(dirname "$program")/../artifacts
    mkdir -p "$artifacts"
    run=("$program" -max_total_time="$mode" -close_fd_mask=1 -timeout=10
        -artifact_prefix="$artifacts/$target-" "$scratch" "$@")
fi
if ! "${run[@]}" >"$log" 2>&1; then
    echo "$target FAILED"
    grep -E 'ERROR|SUMMARY|Test unit written|#[0-9]+ 0x' "$log" | head -n 30
    exit 1
fi
runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
echo "$target ok: ${runs:-?} runs, $(ls "$scratch" | wc -l) new corpus inputs"
