#!/usr/bin/env bash
# make bench: the window scan and hot-path benchmarks, our latencies, how fast the keys light once
# Lumetra appears, a busy or hung Lumetra, and the side-by-side run against the Node.js SDK peer
# and the bare peer (3 rounds of 60 s each, with Lumetra open and with it closed), each on a
# private Xvfb; then the table.
# usage: bench/run-bench.sh BUILD_DIR [BEFORE_BIN]   (results in BUILD_DIR/bench-results/)
# BEFORE_BIN: the bin folder of an older build (lumetra-plugin, lumetra-sim, desktop-clutter) whose
# busy-Lumetra figures the table shows beside this build's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
before=${2:-}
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
