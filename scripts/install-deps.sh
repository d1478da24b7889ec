#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need; only the missing ones,
# so a second run costs a few dpkg queries and nothing else.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ make pkg-config
    libwebsocketpp-dev libasio-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing: clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-14-dev
    # desktop: the X11 backend, the Lumetra stand-in and its Lua engine
    libxcb1-dev liblua5.4-dev lua5.4 xvfb xauth x11-utils
    # JavaScript tools: the Stream Deck simulator, browser tests, bundle validation
    nodejs
    # the bundle: icons drawn from SVG, the inspector and the simulator's page tested in a browser
    # (with the fonts its Japanese, Korean and Chinese pages need)
    librsvg2-bin chromium fonts-noto-cjk
    # Windows: the MinGW-w64 cross build (GoogleTest from source) and its tests under Wine
    g++-mingw-w64-x86-64-posix googletest wine64
    # the release: the package's list of files is checked
    unzip
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Some Node.js builds bring npm along; Debian's own does not.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
