#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz, replays every kept input (the seed corpus and
# the regressions, each once a crash) and then fuzzes each target for SECONDS.
# usage: fuzz/run-fuzz.sh SECONDS
# New inputs go to a scratch corpus; a crash leaves its input in build-fuzz/artifacts/ and fails
# the run: add it under fuzz/regressions/<target>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1
targets=(fuzz_inbound_message fuzz_app_title fuzz_key_title fuzz_placeholders fuzz_object_list)

CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz

artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=0
for target in "${targets[@]}"; do
    kept=(fuzz/corpus/"$target")
    [ -d fuzz/regressions/"$target" ] && kept+=(fuzz/regressions/"$target")
    mkdir -p "$scratch/$target"
    log="$scratch/$target.log"
    # -close_fd_mask=1: the plugin echoes names to standard output, which would drown the log.
    if ./build-fuzz/bin/"$target" -runs=0 -close_fd_mask=1 "${kept[@]}" >"$log" 2>&1 &&
        ./build-fuzz/bin/"$target" -max_total_time="$seconds" -close_fd_mask=1 -timeout=10 \
            -artifact_prefix="$artifacts/$target-" "$scratch/$target" "${kept[@]}" >>"$log" 2>&1; then
        runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | grep -o '[0-9]*')
        corpus=$(ls "$scratch/$target" | wc -l)
        printf '%-22s ok     %9s runs in %ss, %s new corpus inputs\n' "$target" "$runs" "$seconds" "$corpus"
    else
        failed=$((failed + 1))
        printf '%-22s FAILED\n' "$target"
        grep -E 'ERROR|SUMMARY|Test unit written|#[0-9]+ 0x' "$log" | head -n 30
    fi
done
total=${#targets[@]}
echo "fuzz: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
