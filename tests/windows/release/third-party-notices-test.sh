#!/usr/bin/env bash
# The build's third-party notices: each library compiled or linked into the executable under its
# name, with its Debian package's copyright file whole, and the GPL that the GCC runtime's
# exception adds to; and a link map naming an archive that no package installed is refused.
# usage: third-party-notices-test.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
root=$(realpath "$(dirname "$0")/../../..")
notices=$build/THIRD-PARTY-NOTICES.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

holds() {  # file, text file: whether the first holds the second's text whole
    node -e 'const fs = require("fs"); process.exit(fs.readFileSync(process.argv[1], "utf8").includes(fs.readFileSync(process.argv[2], "utf8")) ? 0 : 1)' "$1" "$2"
}
# heading | the Debian package whose copyright file the section gives (or names, for a second
# package with the same file)
while IFS='|' read -r heading package; do
    if ! grep -qxF "$heading" "$notices"; then
        echo "FAIL: no section \"$heading\""
        failed=1
    elif ! grep -qF "the Debian package $package, version" "$notices" || ! holds "$notices" "/usr/share/doc/$package/copyright"; then
        echo "FAIL: \"$heading\" without $package's copyright file"
        failed=1
    else
        echo "ok   $heading"
    fi
done <<'LIBRARIES'
WebSocket++ (websocketpp)|libwebsocketpp-dev
Asio (standalone)|libasio-dev
JSON for Modern C++ (nlohmann/json)|nlohmann-json3-dev
spdlog|libspdlog-dev
{fmt}|libfmt-dev
MinGW-w64 runtime|mingw-w64-x86-64-dev
GNU C++ library (libstdc++), from GCC|g++-mingw-w64-x86-64-posix
GCC support library (libgcc)|gcc-mingw-w64-x86-64-posix
LIBRARIES
if holds "$notices" /usr/share/common-licenses/GPL-3; then echo "ok   GPL-3"; else echo "FAIL: no GPL-3 text"; failed=1; fi

# An archive of unknown origin stops the notices rather than going unlisted.
touch "$work/libstray.a"
printf 'Archive member included to satisfy reference by file (symbol)\n\n%s(stray.o)\n    liblumetra_core.a(x.o) (stray)\n\nDiscarded input sections\n' \
    "$work/libstray.a" >"$work/stray.map"
if report=$("$root/scripts/third-party-notices.sh" "$work/stray.map" "$build/cross-headers" "$work/notices.txt" 2>&1); then
    echo "FAIL: an archive from no package was let through"
    failed=1
elif ! grep -qF "$work/libstray.a comes from no Debian package" <<<"$report"; then
    echo "FAIL: the refusal does not name the archive: $report"
    failed=1
else
    echo "ok   an archive from no package is refused"
fi
exit $failed
