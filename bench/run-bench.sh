#!/usr/bin/env bash
# make bench: the window scan and hot-path benchmarks, our latencies, and the side-by-side run
# against the Node.js SDK peer (3 pairs of 60 s), each on a private Xvfb; then the table.
# usage: bench/run-bench.sh BUILD_DIR   (results in BUILD_DIR/bench-results/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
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
echo "== side by side with the peer: ours, peer, ours, peer, ours, peer (about 7 minutes)"
"$xvfb" node bench/driver/side-by-side.js --bin "$bin" --pairs 3 --seconds 60 --out "$out/side-by-side.json"

{
    echo "## make bench, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo
    echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
    echo
    node bench/driver/report.js "$out"
} | tee "$out/table.md"
