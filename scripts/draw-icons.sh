#!/usr/bin/env bash
# Draws the bundle's PNG images from package/icons/*.svg, each at 1x and @2x.
# The PNGs are committed, so the bundle is complete without running this; run it after editing an SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=package/icons
bundle=package/com.korvane.lumetra.sdPlugin

# draw SOURCE DESTINATION SIZE: SOURCE.svg → DESTINATION.png (SIZE) and DESTINATION@2x.png (2 × SIZE)
draw() {
    local source=$sources/$1.svg destination=$bundle/$2 size=$3
    mkdir -p "$(dirname "$destination")"
    rsvg-convert --width "$size" --height "$size" --output "$destination.png" "$source"
    rsvg-convert --width $((size * 2)) --height $((size * 2)) --output "$destination@2x.png" "$source"
}

draw plugin-icon          imgs/plugin/icon            256
draw category-icon        imgs/plugin/category         28
draw action-scene         imgs/actions/scene           20
draw action-hotkey        imgs/actions/hotkey          20
draw action-output        imgs/actions/output          20
draw action-previousscene imgs/actions/previousscene   20
draw action-scenecycle    imgs/actions/scenecycle      20
draw key-scene-off        imgs/keys/scene-off          72
draw key-scene-on         imgs/keys/scene-on           72
draw key-hotkey           imgs/keys/hotkey             72
draw key-output-off       imgs/keys/output-off         72
draw key-output-on        imgs/keys/output-on          72
draw key-previousscene    imgs/keys/previousscene      72
draw key-scenecycle-off   imgs/keys/scenecycle-off     72
draw key-scenecycle-on    imgs/keys/scenecycle-on      72
draw dial-scene           imgs/dials/scene             72
draw dial-hotkey          imgs/dials/hotkey            72
draw dial-output          imgs/dials/output            72
draw dial-scenecycle      imgs/dials/scenecycle        72
