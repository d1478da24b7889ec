#!/usr/bin/env bash
# Cross-builds the Windows plugin and its Wine test programs in build-windows and assembles the
# bundle folder dist/com.korvane.lumetra.sdPlugin: the package folder with the executable beside
# its manifest. usage: build-windows.sh [NATIVE_BIN_DIR]
# NATIVE_BIN_DIR (default build/bin) is where the Wine tests find the native lumetra-sim.
set -euo pipefail
cd "$(dirname "$0")/.."
native_bin=$(realpath -m "${1:-build/bin}")

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DNATIVE_TOOLS_DIR="$native_bin" >/dev/null
cmake --build build-windows

bundle=dist/com.korvane.lumetra.sdPlugin
rm -rf "$bundle"
mkdir -p dist
cp -r package/com.korvane.lumetra.sdPlugin "$bundle"
# The debug information stays in build-windows; the bundle ships a tenth of the size.
x86_64-w64-mingw32-strip --strip-all -o "$bundle/lumetra-plugin.exe" build-windows/bin/lumetra-plugin.exe
echo "Windows bundle: $bundle"
