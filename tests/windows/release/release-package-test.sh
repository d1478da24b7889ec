#!/usr/bin/env bash
# What make release packs, from this build: one package named with the version, its checksum,
# no logs even though the build's bundle folder has them (the Wine tests run the plugin from
# it), LICENSE and the build's third-party notices beside the executable, the executable's
# version resource as the packed manifest says, and release notes for the version in CHANGELOG.md.
# usage: release-package-test.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
root=$(realpath "$(dirname "$0")/../../..")
uuid=com.korvane.lumetra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What runs of the plugin and of tests leave in the build's bundle folder.
mkdir -p "$build/bundle/$uuid.sdPlugin/logs"
echo "left by release-package-test.sh" >"$build/bundle/$uuid.sdPlugin/logs/left-by-a-test.log"
echo "left by release-package-test.sh" >"$build/bundle/$uuid.sdPlugin/left-by-a-test.txt"

"$root/scripts/pack-release.sh" "$build" "$work/dist"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=$uuid-$version.streamDeckPlugin
[ "$(LC_ALL=C ls "$work/dist")" = "$(printf '%s\n' "$package" SHA256SUMS | LC_ALL=C sort)" ] || {
    echo "FAIL: dist holds $(ls "$work/dist" | tr '\n' ' '), not SHA256SUMS and $package"
    exit 1
}
(cd "$work/dist" && sha256sum --check --strict SHA256SUMS)

# Exactly the bundle's files as git has them, the executable and the licences.
(cd "$root" && git ls-files -- "package/$uuid.sdPlugin" | sed "s|^package/||"
    printf "$uuid.sdPlugin/%s\n" lumetra-plugin.exe LICENSE THIRD-PARTY-NOTICES.txt) | sort >"$work/expected"
unzip -Z1 "$work/dist/$package" | grep -v '/$' | sort >"$work/packed"
if ! diff -u "$work/expected" "$work/packed"; then
    echo "FAIL: the package does not hold exactly the bundle's files (- missing, + not the bundle's)"
    exit 1
fi
if unzip -Z1 "$work/dist/$package" | grep -iE 'logs/|\.log$'; then
    echo "FAIL: the package holds the logs above"
    exit 1
fi
unzip -q "$work/dist/$package" -d "$work/unpacked"
for file in LICENSE:"$root/LICENSE" THIRD-PARTY-NOTICES.txt:"$build/THIRD-PARTY-NOTICES.txt"; do
    cmp -s "$work/unpacked/$uuid.sdPlugin/${file%%:*}" "${file#*:}" || {
        echo "FAIL: the packed ${file%%:*} is not ${file#*:}"
        exit 1
    }
done
"$root/scripts/check-version-resource.sh" "$work/unpacked/$uuid.sdPlugin/lumetra-plugin.exe" \
    "$work/unpacked/$uuid.sdPlugin/manifest.json" "$root/LICENSE"
"$root/scripts/release-notes.sh" "$version" >/dev/null
echo "ok: $package"
