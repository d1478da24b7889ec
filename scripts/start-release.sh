#!/usr/bin/env bash
# Starts a release: moves what CHANGELOG.md lists under "Unreleased" into a new section for
# VERSION dated DATE (default today), leaving "Unreleased" empty above it, and sets VERSION where
# the version is written: CMakeLists.txt's project() and the manifest's Version (the executable's
# resource and the log take it from CMake). Nothing is changed unless all three edits succeed.
# usage: start-release.sh VERSION [--date YYYY-MM-DD]
set -euo pipefail
cd "$(dirname "$0")/.."
manifest=package/com.korvane.lumetra.sdPlugin/manifest.json
project_line='^project(lumetra_streamdeck_plugin VERSION '

# The first argument on the first line, each further one on a line of its own.
fail() {
    {
        printf 'start-release: %s\n' "$1"
        shift
        [ $# -eq 0 ] || printf '    %s\n' "$@"
    } >&2
    exit 1
}
usage() {
    echo "usage: $0 VERSION [--date YYYY-MM-DD]   (VERSION: four parts, such as 1.1.0.0)" >&2
    exit 2
}
[ $# -ge 1 ] || usage
version=$1
shift
date=$(date +%F)
while [ $# -gt 0 ]; do
    case $1 in
    --date)
        [ $# -ge 2 ] || usage
        date=$2
        shift 2
        ;;
    *) usage ;;
    esac
done
[[ $version =~ ^(0|[1-9][0-9]*)(\.(0|[1-9][0-9]*)){3}$ ]] ||
    fail "\"$version\" is not a four-part version such as 1.1.0.0."
[[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && date -d "$date" >/dev/null 2>&1 ||
    fail "\"$date\" is not a date written YYYY-MM-DD."

current=$(sed -n "s/${project_line}\([0-9.]*\).*/\1/p" CMakeLists.txt)
[ -n "$current" ] || fail "CMakeLists.txt has no \"project(lumetra_streamdeck_plugin VERSION ...)\" line."
# The Stream Deck application installs a package only over a lower version.
higher=$(awk -v new="$version" -v old="$current" 'BEGIN {
    split(new, n, "."); split(old, o, ".")
    for (i = 1; i <= 4; i++) if (n[i] + 0 != o[i] + 0) { print (n[i] + 0 > o[i] + 0); exit }
    print 0
}')
[ "$higher" = 1 ] ||
    fail "$version is not higher than the present version, $current: the Stream Deck application" \
        "would not install it over $current."

grep -qE '^## \[?Unreleased\]?[[:space:]]*$' CHANGELOG.md ||
    fail "CHANGELOG.md has no \"## Unreleased\" section to release."
[ -n "$(awk -f scripts/unreleased-entries.awk CHANGELOG.md)" ] ||
    fail "CHANGELOG.md has nothing under \"## Unreleased\": write there what $version brings a streamer first."
escaped=${version//./\\.}
! grep -qE "^## \[?$escaped\]?( |$)" CHANGELOG.md || fail "CHANGELOG.md has a section for $version already."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The new heading goes right under "Unreleased": its entries now belong to it.
awk -v heading="## $version - $date" '
    { print }
    !done && /^## \[?Unreleased\]?[[:space:]]*$/ { print ""; print heading; done = 1 }
' CHANGELOG.md >"$work/CHANGELOG.md"
sed "s/${project_line}${current//./\\.}\b/project(lumetra_streamdeck_plugin VERSION $version/" CMakeLists.txt >"$work/CMakeLists.txt"
# The first "Version" member is the plugin's (the others are "MinimumVersion" and "SDKVersion").
sed "0,/\"Version\": \"${current//./\\.}\"/s//\"Version\": \"$version\"/" "$manifest" >"$work/manifest.json"

grep -q "${project_line}${escaped} " "$work/CMakeLists.txt" || fail "could not set the version in CMakeLists.txt."
[ "$(node -e 'process.stdout.write(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).Version)' "$work/manifest.json")" = "$version" ] ||
    fail "could not set the version in $manifest (its \"Version\" is not \"$current\"?)."
# The changelog as it will be must be ready for make release.
scripts/check-changelog.sh "$version" "$work/CHANGELOG.md" ||
    fail "CHANGELOG.md would not be ready for $version (above); nothing was changed."

cp "$work/CHANGELOG.md" CHANGELOG.md
cp "$work/CMakeLists.txt" CMakeLists.txt
cp "$work/manifest.json" "$manifest"
cat <<EOF
start-release: $current → $version, dated $date, in CHANGELOG.md, CMakeLists.txt and $manifest.
Next (docs/releasing.md):
  1. read CHANGELOG.md's "## $version" section as a streamer would, and git diff;
  2. git commit -am "Version $version", and get it onto main with make test green;
  3. on a clean checkout of that commit: make release
  4. git tag -a v$version -m "Lumetra plugin $version" && git push origin v$version
EOF
