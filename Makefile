# Entry points for people and CI. Every target installs what it is missing first.
SHELL := /bin/bash
.DEFAULT_GOAL := build
.PHONY: deps build test demo package bench

deps:
	@scripts/install-deps.sh

build: deps
	@scripts/build.sh build RelWithDebInfo

test: deps
	@scripts/run-tests.sh

demo: build
	@scripts/demo.sh

package: deps
	@scripts/package.sh

# The benchmarks need an X display: each run gets a private Xvfb.
bench: build
	@tests/support/with-xvfb.sh build/bin/bench_window_scan
