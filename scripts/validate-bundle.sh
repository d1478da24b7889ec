#!/usr/bin/env bash
# Validates a bundle folder with the Stream Deck command-line tool and fails on any error or warning.
# usage: validate-bundle.sh [BUNDLE_FOLDER]
# BUNDLE_FOLDER: an assembled bundle (the windows_bundle target's). Without it, the package folder
# is checked; the tool insists that the manifest's CodePath exists, so a copy of it gets the
# Windows executable when build-windows has one, or an empty stand-in for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=package/com.korvane.lumetra.sdPlugin
exe=build-windows/bin/lumetra-plugin.exe

# Two runs at once must not install over each other.
exec 9>"${TMPDIR:-/tmp}/lumetra-bundle-npm.lock"
flock 9
npm ci --prefix tools/bundle --no-audit --no-fund --loglevel=error >/dev/null
flock -u 9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
    cp -r "$1" "$work/$(basename "$bundle")"
else
    cp -r "$bundle" "$work/"
fi
copy=$work/$(basename "$bundle")
if [ ! -f "$copy/lumetra-plugin.exe" ]; then
    if [ -f "$exe" ]; then
        cp "$exe" "$copy/"
    else
        : >"$copy/lumetra-plugin.exe"
    fi
fi

report=$(tools/bundle/node_modules/.bin/streamdeck validate "$copy" --no-update-check 2>&1) || {
    echo "$report"
    exit 1
}
echo "$report"
# The tool exits 0 on warnings; a warning is a fault here.
if grep -qiE 'warning|error' <<<"$report" || ! grep -q 'Validation successful' <<<"$report"; then
    echo "bundle validation: the report above is not clean" >&2
    exit 1
fi
