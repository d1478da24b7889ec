#!/usr/bin/env bash
# Validates the bundle folder with the Stream Deck command-line tool and fails on any error or warning.
# The tool insists that the manifest's CodePath exists, so it checks a copy that holds the Windows
# executable when it has been built, or an empty stand-in for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=package/com.korvane.lumetra.sdPlugin
exe=build-windows/bin/lumetra-plugin.exe

npm ci --prefix tools/bundle --no-audit --no-fund --loglevel=error >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
copy=$work/$(basename "$bundle")
if [ -f "$exe" ]; then
    cp "$exe" "$copy/"
else
    : >"$copy/lumetra-plugin.exe"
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
