#!/usr/bin/env bash
# Packs com.korvane.lumetra-<version>.streamDeckPlugin and its SHA256SUMS from a Windows build:
# a clean copy of the bundle (the package folder's files as git tracks them, nothing the tests
# left behind, no logs) with the build's stripped executable beside the manifest, LICENSE and the
# build's THIRD-PARTY-NOTICES.txt (the licences of what the executable holds of others), validated,
# checked for its version resource, packed by the Stream Deck command-line tool with the build's
# version, and the package's own list of files checked.
# usage: pack-release.sh WINDOWS_BUILD_FOLDER OUTPUT_FOLDER
# make release runs it on a fresh build (scripts/release.sh); the bundle tests on theirs.
set -euo pipefail
build=$(realpath "$1")
out=$2
cd "$(dirname "$0")/.."
uuid=com.korvane.lumetra
source_bundle=package/$uuid.sdPlugin
exe=$build/bundle/$uuid.sdPlugin/lumetra-plugin.exe
notices=$build/bundle/$uuid.sdPlugin/THIRD-PARTY-NOTICES.txt
# What a package cannot go without: the plugin, and the licences that must travel with it.
required=(manifest.json lumetra-plugin.exe LICENSE THIRD-PARTY-NOTICES.txt)

fail() {
    echo "pack-release: $*" >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || fail "$build is not a configured build folder (no project version in its CMakeCache.txt). Configure it with cmake --preset windows-cross."
[ -f "$exe" ] && [ -s "$notices" ] ||
    fail "$exe or $notices is missing. Build the bundle first: cmake --build $build --target windows_bundle."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    fail "$(pwd) is not a git checkout: the bundle's files are taken as git tracks them. Pack from a clone of the repository."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/$uuid.sdPlugin
mkdir "$copy"
# The tracked files only: whatever else lies in the package folder stays out.
git ls-files -z -- "$source_bundle" | while IFS= read -r -d '' file; do
    mkdir -p "$copy/$(dirname "${file#"$source_bundle"/}")"
    cp "$file" "$copy/${file#"$source_bundle"/}"
done
cp "$exe" "$copy/lumetra-plugin.exe"
cp LICENSE "$notices" "$copy/"
(cd "$copy" && find . -type f | sed 's|^\./||' | sort) >"$work/files"

scripts/validate-bundle.sh "$copy"
scripts/check-version-resource.sh "$copy/lumetra-plugin.exe" "$copy/manifest.json"

# The tool names the package after the UUID and writes the version into the copy's manifest.
tools/bundle/node_modules/.bin/streamdeck pack "$copy" --output "$work/out" --version "$version" \
    --force --no-update-check --no-file-list
package=$work/out/$uuid.streamDeckPlugin
[ -f "$package" ] || fail "the Stream Deck tool wrote no $uuid.streamDeckPlugin; its report is above."

# What the package holds: the copy's files, all under the bundle folder, no logs.
unzip -Z1 "$package" | grep -v '/$' | sort >"$work/packed"
if grep -v "^$uuid\.sdPlugin/" "$work/packed"; then
    fail "the entries above lie outside $uuid.sdPlugin/ in the package."
fi
sed -i "s|^$uuid\.sdPlugin/||" "$work/packed"
if ! diff -u "$work/files" "$work/packed" >&2; then
    fail "the package does not hold exactly the bundle's files (- only in the bundle, + only in the package)."
fi
if grep -iE '(^|/)logs/|\.log$' "$work/packed"; then
    fail "the package holds the logs above."
fi
for file in "${required[@]}"; do
    grep -qxF "$file" "$work/packed" || fail "the package lacks $file."
done
packed_version=$(unzip -p "$package" "$uuid.sdPlugin/manifest.json" |
    node -e 'process.stdout.write(JSON.parse(require("fs").readFileSync(0, "utf8")).Version)')
[ "$packed_version" = "$version" ] || fail "the packed manifest says Version $packed_version, the build $version."

mkdir -p "$out"
name=$uuid-$version.streamDeckPlugin
mv "$package" "$out/$name"
(cd "$out" && sha256sum "$name" >SHA256SUMS)
echo "pack-release: wrote $out/$name ($(wc -c <"$out/$name") bytes, $(wc -l <"$work/packed") files) and $out/SHA256SUMS"
