#!/usr/bin/env bash
# Packs the installable dist/com.korvane.lumetra.streamDeckPlugin: the bundle folder with the
# Windows executable beside its manifest, validated and zipped by the Stream Deck command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=package/com.korvane.lumetra.sdPlugin
exe=build-windows/bin/lumetra-plugin.exe
toolchain=cmake/mingw-w64.cmake

if [ ! -f "$exe" ]; then
    if [ ! -f "$toolchain" ]; then
        echo "package: $exe is missing and this tree has no Windows cross-build ($toolchain) to make it." >&2
        echo "Build lumetra-plugin.exe for Windows and put it at $exe, then run make package again." >&2
        exit 1
    fi
    echo "package: cross-building $exe"
    cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
    cmake --build build-windows --target lumetra-plugin
fi

npm ci --prefix tools/bundle --no-audit --no-fund --loglevel=error >/dev/null

# Packing rewrites the manifest's Version in place, so it works on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
# The build keeps debug information for the tests under Wine; the installed plugin does not need it.
x86_64-w64-mingw32-strip --strip-debug -o "$work/$(basename "$bundle")/lumetra-plugin.exe" "$exe"

mkdir -p dist
tools/bundle/node_modules/.bin/streamdeck pack "$work/$(basename "$bundle")" --output dist --force --no-update-check
echo "package: wrote dist/com.korvane.lumetra.streamDeckPlugin"
