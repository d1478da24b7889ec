#!/usr/bin/env bash
# Installs the peer's pinned SDK with `npm ci`, unless exactly this lock file is installed already.
set -euo pipefail
cd "$(dirname "$0")"
exec 9>"${TMPDIR:-/tmp}/lumetra-peer-npm.lock"
flock 9
if cmp -s package-lock.json node_modules/.installed-package-lock.json 2>/dev/null; then
    exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.installed-package-lock.json
