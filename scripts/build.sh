#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER BUILD_TYPE [EXTRA_CXX_FLAGS]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
type=$2
flags=${3:-}
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$folder"
