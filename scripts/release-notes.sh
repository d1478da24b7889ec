#!/usr/bin/env bash
# Prints one version's entry of a changelog in the keep-a-changelog form: the lines under its
# "## VERSION - DATE" heading (or "## [VERSION] - DATE"), up to the next version's heading or the
# link list at the end.
# usage: release-notes.sh VERSION [CHANGELOG]   (CHANGELOG: default the repository's CHANGELOG.md)
set -euo pipefail
version=$1
if [ $# -ge 2 ]; then
    changelog=$(realpath "$2")
else
    changelog=CHANGELOG.md
fi
cd "$(dirname "$0")/.."

notes=$(awk -v version="$version" '
    $0 == "## " version || index($0, "## " version " ") == 1 || index($0, "## [" version "]") == 1 { found = 1; next }
    found && (/^## / || /^\[[^]]+\]: /) { exit }
    found { print }
' "$changelog" | sed -e '/./,$!d')  # without the blank lines after the heading
if [ -z "$(tr -d '[:space:]' <<<"$notes")" ]; then
    echo "release notes: $changelog has no entry for $version. Start the release with scripts/start-release.sh $version, which moves \"## Unreleased\" into a \"## $version - <date>\" section; docs/releasing.md." >&2
    exit 1
fi
printf '%s\n' "$notes"
