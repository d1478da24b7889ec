#!/usr/bin/env bash
# Checks that a changelog is ready for releasing VERSION: nothing waits under "Unreleased" (it
# would ship without being in any version's notes), VERSION has its own dated section with
# entries, and every bracketed version heading has its link reference. Says what to do when not.
# usage: check-changelog.sh VERSION [CHANGELOG]   (CHANGELOG: default the repository's CHANGELOG.md)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=$1
if [ $# -ge 2 ]; then
    changelog=$2
else
    cd "$here/.."
    changelog=CHANGELOG.md
fi

# The first argument on the first line, each further one on a line of its own.
fail() {
    {
        printf 'changelog: %s\n' "$1"
        shift
        [ $# -eq 0 ] || printf '    %s\n' "$@"
    } >&2
    exit 1
}
[ -f "$changelog" ] || fail "$changelog is missing."

# The next minor and patch versions, for the advice.
IFS=. read -r major minor patch _ <<<"$version"
next_minor=$major.$((minor + 1)).0.0
next_patch=$major.$minor.$((patch + 1)).0

unreleased=$(awk -f "$here/unreleased-entries.awk" "$changelog")
if [ -n "$unreleased" ]; then
    printf '%s\n' "$unreleased" | sed 's/^/    /' >&2
    fail "$changelog has the entries above under \"Unreleased\": a package of $version would ship them" \
        "without any version's notes saying so, and under a version that may be installed already." \
        "Start a new version with them: scripts/start-release.sh $next_minor (something new) or" \
        "scripts/start-release.sh $next_patch (fixes only) moves them into that version's section" \
        "with today's date and sets the version in CMakeLists.txt and the manifest; commit that" \
        "and run make release again (docs/releasing.md)."
fi

# Bracketed headings are links in Keep a Changelog's form: each needs its "[x]: URL" line.
while IFS= read -r name; do
    grep -qF "[$name]: " "$changelog" ||
        fail "$changelog has the heading \"## [$name]\" without a \"[$name]: <link>\" line." \
            "Add the link at the end of the file, or write the heading without brackets."
done < <(sed -n 's/^## \[\([^]]*\)\].*/\1/p' "$changelog")

escaped=${version//./\\.}
heading=$(grep -E "^## \[?$escaped\]?( |$)" "$changelog" || true)
if [ -z "$heading" ]; then
    fail "$changelog has no section for $version, the version CMakeLists.txt gives." \
        "Each release has its own: \"## $version - YYYY-MM-DD\" with what it brings a streamer." \
        "If $version is the release you mean, add that section; to start a new version, put its" \
        "changes under \"## Unreleased\" and run scripts/start-release.sh $next_minor (docs/releasing.md)."
fi
grep -qE "^## \[?$escaped\]? - [0-9]{4}-[0-9]{2}-[0-9]{2}\$" <<<"$heading" ||
    fail "$changelog's heading \"$heading\" has no date: write it as \"## $version - YYYY-MM-DD\"," \
        "the day of publishing."
entries=$(awk -v heading="$heading" '
    $0 == heading { inside = 1; next }
    /^## / || /^\[[^]]+\]: / { inside = 0 }
    inside && !/^[[:space:]]*$/ && !/^### / { print }
' "$changelog")
[ -n "$entries" ] ||
    fail "$changelog's section \"$heading\" is empty: say what $version brings a streamer."
