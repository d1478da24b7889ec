#!/usr/bin/env bash
# make bench: the window scan and hot-path benchmarks, our latencies, how fast the keys light once
# Lumetra appears, a busy or hung Lumetra, and the side-by-side run against the Node.js SDK peer
# and the bare peer (3 rounds of 60 s each, with Lumetra open and with it closed), each on a
# private Xvfb; then the table.
# usage: bench/run-bench.sh BUILD_DIR [BEFORE_BIN]   (results in BUILD_DIR/bench-results/)
# BEFORE_BIN: the bin folder of an older build (lumetra-plugin, lumetra-sim, desktop-clutter) whose
# busy-Lumetra figures the table shows beside this build's.
# WINDOWS_BUILD=FOLDER: a windows-cross build folder with windows_bundle, lumetra-sim-win32 and
# window-probe-win32 built (its lumetra-sim-wine runs the lumetra-sim of its NATIVE_TOOLS_DIR): the
# same latencies and one side-by-side round for its plugin under Wine, for information (about 8
# minutes more).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
before=${2:-}
windows=${WINDOWS_BUILD:-}
bin=$build/bin
out=$build/bench-results
mkdir -p "$out"
xvfb=tests/support/with-xvfb.sh

tools/streamdeck-sim/install.sh
bench/peer/install.sh

echo "== window scan"
"$xvfb" "$bin/bench_window_scan" --benchmark_out="$out/window_scan.json" --benchmark_out_format=json
echo "== hot paths"
"$bin/bench_hot_paths" --benchmark_out="$out/hot_paths.json" --benchmark_out_format=json
echo "== our latencies"
"$xvfb" node bench/driver/latencies.js --bin "$bin" --out "$out/latencies.json"
echo "== Lumetra appearing, and gaining its title marker, to its keys lit (10 samples each)"
"$xvfb" node bench/driver/lumetra-appears.js --bin "$bin" --samples 10 --out "$out/lumetra-appears.json"
echo "== a busy or hung Lumetra (3 repetitions)"
"$xvfb" node bench/driver/busy-lumetra.js --bin "$bin" --reps 3 --out "$out/busy-lumetra.json"
rm -f "$out/busy-lumetra-before.json"
if [ -n "$before" ]; then
    echo "== the same against $before"
    "$xvfb" node bench/driver/busy-lumetra.js --bin "$before" --reps 3 --out "$out/busy-lumetra-before.json"
fi
rm -f "$out/lumetra-appears-wine.json" "$out/side-by-side-wine.json"
if [ -n "$windows" ]; then
    echo "== under Wine: Lumetra appearing, and gaining its title marker, to its keys lit"
    tests/windows/run-under-wine.sh "$windows" node bench/driver/lumetra-appears.js --bin "$bin" --wine "$windows" \
        --samples 10 --out "$out/lumetra-appears-wine.json"
    echo "== under Wine: side by side with the peer, Lumetra open then closed, once"
    tests/windows/run-under-wine.sh "$windows" node bench/driver/side-by-side.js --bin "$bin" --wine "$windows" \
        --pairs 1 --seconds 60 --peers sdk --lumetra both --out "$out/side-by-side-wine.json"
fi
echo "== side by side with the peer and the bare peer, Lumetra open then closed: ours, peer, bare, three times (about 20 minutes)"
"$xvfb" node bench/driver/side-by-side.js --bin "$bin" --pairs 3 --seconds 60 --peers sdk,bare --lumetra both \
    --out "$out/side-by-side.json"

{
    echo "## make bench, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo
    echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
    echo
    node bench/driver/report.js "$out"
} | tee "$out/table.md"
