#!/usr/bin/env bash
# make soak: the soak run against the plain build (RSS must stay flat), then against the
# ThreadSanitizer build (which must stay silent), each on a private Xvfb. Ten minutes at most
# for the two runs together.
# usage: tests/soak/run-soak.sh [PLAIN_SECONDS [TSAN_SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/../.."
plain=${1:-300}
tsan=${2:-240}

for preset in plain tsan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
tools/streamdeck-sim/install.sh

echo "== soak, plain build, ${plain} s"
tests/support/with-xvfb.sh node tests/soak/soak.js --bin "build${LUMETRA_BUILD_TAG:-}/bin" --seconds "$plain"
echo "== soak, ThreadSanitizer build, ${tsan} s"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    tests/support/with-xvfb.sh node tests/soak/soak.js --bin "build${LUMETRA_BUILD_TAG:-}-tsan/bin" --seconds "$tsan" --no-rss-check
