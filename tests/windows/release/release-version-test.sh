#!/usr/bin/env bash
# The version discipline of a release, on scratch trees: make release's script refuses, before it
# builds anything, a changelog that is not ready for the version, or a version tagged on another
# commit, and says what to do; start-release.sh moves "Unreleased" into the new version and sets
# it in CMakeLists.txt and the manifest, or changes nothing.
set -euo pipefail
root=$(realpath "$(dirname "$0")/../../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
ok() { echo "ok   $1"; }
bad() {
    echo "FAIL $1: $2"
    failed=1
}

# A cmake that notes that the build began, and stops it.
mkdir "$work/bin"
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
touch "$work/build-began"
exit 3
EOF
chmod +x "$work/bin/cmake"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid

# A committed tree holding the release scripts, CMakeLists.txt at version 1.0.0.0 and CHANGELOG.
scratch_repository() {  # folder, changelog text
    mkdir -p "$1/scripts"
    cp "$root"/scripts/{release.sh,check-changelog.sh,unreleased-entries.awk,release-notes.sh} "$1/scripts/"
    cp "$root/CMakeLists.txt" "$1/"
    sed -i 's/^project(lumetra_streamdeck_plugin VERSION [0-9.]*/project(lumetra_streamdeck_plugin VERSION 1.0.0.0/' "$1/CMakeLists.txt"
    printf '%s\n' "$2" >"$1/CHANGELOG.md"
    git -C "$1" init -q
    git -C "$1" add -A
    git -C "$1" commit -q -m scratch
}

dated='## 1.0.0.0 - 2026-12-15

### Added

- Scene keys.'
# case | what the refusal must say (empty: the build must begin) | changelog; a "tag" case tags an older commit
cases=(
    "entries under Unreleased, the version not raised|under \"Unreleased\".*start-release.sh 1.1.0.0|# Changelog

## Unreleased

### Added

- Time on air.

$dated"
    "no section for the version|no section for 1.0.0.0|# Changelog

## Unreleased

## 0.9.0.0 - 2026-11-01

- A trial."
    "the version's section without a date|has no date|# Changelog

## 1.0.0.0

- Scene keys."
    "the version's section empty|is empty|# Changelog

## 1.0.0.0 - 2026-12-15

### Added

## 0.9.0.0 - 2026-11-01

- A trial."
    "a bracketed version without its link|\"## \\[1.0.0.0\\]\" without a|# Changelog

## [1.0.0.0] - 2026-12-15

- Scene keys."
    "ready: Unreleased empty but for its group headings||# Changelog

## Unreleased

### Added

$dated"
    "ready: bracketed versions with their links||# Changelog

## [Unreleased]

## [1.0.0.0] - 2026-12-15

- Scene keys.

[Unreleased]: https://example.invalid/compare/v1.0.0.0...HEAD
[1.0.0.0]: https://example.invalid/releases/v1.0.0.0"
    "tag: v1.0.0.0 names an older commit|v1.0.0.0 is the tag of another commit.*start-release.sh|# Changelog

$dated"
)
for row in "${cases[@]}"; do
    name=${row%%|*}
    rest=${row#*|}
    refusal=${rest%%|*}
    changelog=${rest#*|}
    tree=$(mktemp -d "$work/tree.XXXX")
    scratch_repository "$tree" "$changelog"
    if [[ $name == tag:* ]]; then
        git -C "$tree" tag v1.0.0.0
        git -C "$tree" commit -q --allow-empty -m later
    fi
    rm -f "$work/build-began"
    set +e
    report=$(PATH=$work/bin:$PATH "$tree/scripts/release.sh" 2>&1)
    status=$?
    set -e
    if [ -z "$refusal" ]; then
        if [ -f "$work/build-began" ]; then ok "$name"; else bad "$name" "refused before the build: $report"; fi
    elif [ $status -eq 0 ] || [ -f "$work/build-began" ]; then
        bad "$name" "not refused before the build (exit $status): $report"
    elif ! grep -qE "$refusal" <<<"$(tr '\n' ' ' <<<"$report")"; then
        bad "$name" "the refusal does not match /$refusal/: $report"
    else
        ok "$name"
    fi
done

# start-release.sh on a copy of this repository's files.
start_tree() {  # folder
    mkdir -p "$1/scripts" "$1/package/com.korvane.lumetra.sdPlugin"
    cp "$root"/scripts/{start-release.sh,check-changelog.sh,unreleased-entries.awk} "$1/scripts/"
    cp "$root/package/com.korvane.lumetra.sdPlugin/manifest.json" "$1/package/com.korvane.lumetra.sdPlugin/"
    cp "$root/CMakeLists.txt" "$1/"
    sed -i 's/^project(lumetra_streamdeck_plugin VERSION [0-9.]*/project(lumetra_streamdeck_plugin VERSION 1.0.0.0/' "$1/CMakeLists.txt"
    sed -i '0,/"Version": "[^"]*"/s//"Version": "1.0.0.0"/' "$1/package/com.korvane.lumetra.sdPlugin/manifest.json"
    printf '%s\n' "# Changelog" "" "## Unreleased" "" "### Added" "" "- Time on air." "" "$dated" >"$1/CHANGELOG.md"
}
files=(CHANGELOG.md CMakeLists.txt package/com.korvane.lumetra.sdPlugin/manifest.json)

tree=$work/start-good
start_tree "$tree"
"$tree/scripts/start-release.sh" 1.1.0.0 --date 2027-01-10 >/dev/null
expected_changelog=$(printf '%s\n' "# Changelog" "" "## Unreleased" "" "## 1.1.0.0 - 2027-01-10" "" "### Added" "" "- Time on air." "" "$dated")
manifest_version=$(node -e 'process.stdout.write(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).Version)' "$tree/${files[2]}")
if [ "$(cat "$tree/CHANGELOG.md")" != "$expected_changelog" ]; then
    bad "start-release 1.1.0.0" "CHANGELOG.md is: $(cat "$tree/CHANGELOG.md")"
elif ! grep -q '^project(lumetra_streamdeck_plugin VERSION 1.1.0.0 LANGUAGES CXX)$' "$tree/CMakeLists.txt"; then
    bad "start-release 1.1.0.0" "CMakeLists.txt says $(grep '^project(' "$tree/CMakeLists.txt")"
elif [ "$manifest_version" != 1.1.0.0 ]; then
    bad "start-release 1.1.0.0" "the manifest's Version is $manifest_version"
elif ! "$tree/scripts/check-changelog.sh" 1.1.0.0 "$tree/CHANGELOG.md"; then
    bad "start-release 1.1.0.0" "the changelog it left is not ready for 1.1.0.0"
else
    ok "start-release 1.1.0.0: Unreleased moved under it, dated; the version set in both files"
fi

# case | arguments | what the refusal must say | edit of the tree first
while IFS='|' read -r name arguments refusal edit; do
    tree=$(mktemp -d "$work/start.XXXX")
    start_tree "$tree"
    [ -z "$edit" ] || (cd "$tree" && eval "$edit")
    before=$(cd "$tree" && cat "${files[@]}" | sha256sum)
    # shellcheck disable=SC2086 # the arguments are words
    if report=$("$tree/scripts/start-release.sh" $arguments 2>&1); then
        bad "$name" "not refused: $report"
    elif ! grep -qE "$refusal" <<<"$report"; then
        bad "$name" "the refusal does not match /$refusal/: $report"
    elif [ "$(cd "$tree" && cat "${files[@]}" | sha256sum)" != "$before" ]; then
        bad "$name" "refused, but changed the files"
    else
        ok "$name"
    fi
done <<'CASES'
the same version|1.0.0.0|not higher than the present version, 1.0.0.0|
a lower version|0.9.9.9|not higher|
a version of three parts|1.1.0|not a four-part version|
a date that is no date|1.1.0.0 --date 2027-02-30|not a date|
nothing under Unreleased|1.1.0.0|nothing under "## Unreleased"|sed -i '/^- Time on air\.$/d' CHANGELOG.md
a section for the version already|1.1.0.0|a section for 1.1.0.0 already|sed -i 's/^## 1\.0\.0\.0 /## 1.1.0.0 /' CHANGELOG.md
CASES
exit $failed
