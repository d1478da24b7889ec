# Entry points for people and CI. Every target installs what it is missing first.
SHELL := /bin/bash
.DEFAULT_GOAL := build
.PHONY: deps build check test demo release bench fuzz soak

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset plain >/dev/null && cmake --build --preset plain

# The inner loop: the plugin, the unit and the integration suites, built without unity batches so
# that a touched file recompiles alone, and run: 15 s after a change to one plugin file (measured
# with `touch src/plugin/KeyPresses.cpp && time make check`), 5.5 minutes the first time.
check: deps
	@cmake --preset check >/dev/null && cmake --build --preset check && ctest --preset check

test: deps
	@scripts/run-tests.sh

# Builds only what the demo runs, the plugin and the Lumetra stand-in (the simulator installs its
# packages itself), not every suite: CONTRIBUTING.md gives the time to its first narration.
demo: deps
	@cmake --preset plain >/dev/null && cmake --build --preset plain --target lumetra-plugin lumetra-sim
	@scripts/demo.sh

# From a clean checkout: dist/com.korvane.lumetra-<version>.streamDeckPlugin, dist/SHA256SUMS and
# the version's release notes (docs/releasing.md).
release: deps
	@scripts/release.sh

# The benchmarks need an X display: each run gets a private Xvfb. About 30 minutes, with the
# side-by-side run against the Node.js SDK peer, Lumetra open and closed; the table lands in
# build/bench-results/table.md. WINDOWS_BUILD=build-windows adds the Windows build under Wine
# (built first: see docs/performance.md).
bench: build
	@bench/run-bench.sh build

# Each fuzz target for 5 minutes (make test runs them for 15 s each).
fuzz: deps
	@fuzz/run-fuzz.sh 300

# Random presses and Lumetra changes for 9 minutes: the plain build, then ThreadSanitizer's.
soak: deps
	@tests/soak/run-soak.sh 300 240
