#!/usr/bin/env bash
# Until the simulators arrive: say how to run the plugin that was just built.
set -euo pipefail
cd "$(dirname "$0")/.."
cat <<TEXT
Built build/bin/lumetra-plugin. The Stream Deck application starts it as
  build/bin/lumetra-plugin -port <port> -pluginUUID <id> -registerEvent registerPlugin -info '<json>'
TEXT
