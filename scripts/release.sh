#!/usr/bin/env bash
# make release: from a clean checkout, a fresh Windows build, packed into
# dist/com.korvane.lumetra-<version>.streamDeckPlugin with dist/SHA256SUMS, then that version's
# release notes from CHANGELOG.md and the command that tags the release. Before anything is
# built it refuses a changelog that is not ready for the version (scripts/check-changelog.sh)
# and a version whose tag names another commit. docs/releasing.md says what comes before and after.
# LUMETRA_RELEASE_ALLOW_CHANGES=1 packs a tree with uncommitted changes, for trying the command;
# such a package is not a release.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release-windows

# The first argument on the first line, each further one on a line of its own.
fail() {
    {
        printf 'release: %s\n' "$1"
        shift
        [ $# -eq 0 ] || printf '    %s\n' "$@"
    } >&2
    exit 1
}
changes=$(git status --porcelain --untracked-files=normal 2>/dev/null) ||
    fail "$(pwd) is not a git checkout. Release from a clone of the repository."
if [ -n "$changes" ] && [ "${LUMETRA_RELEASE_ALLOW_CHANGES:-}" != 1 ]; then
    printf '%s\n' "$changes" >&2
    fail "the tree has the changes above. A release is built from a commit: commit or stash them, then run make release again."
fi

version=$(sed -n 's/^project(lumetra_streamdeck_plugin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt has no \"project(lumetra_streamdeck_plugin VERSION ...)\" line."
scripts/check-changelog.sh "$version" || exit 1  # it says why and what to do
tag=v$version
tagged=$(git rev-parse -q --verify "refs/tags/$tag^{commit}" || true)
if [ -n "$tagged" ] && [ "$tagged" != "$(git rev-parse HEAD)" ]; then
    fail "$tag is the tag of another commit ($tagged): $version is released already." \
        "Start the next version with scripts/start-release.sh (docs/releasing.md)."
fi
notes=$(scripts/release-notes.sh "$version")

# A build folder of its own, made afresh: nothing of an earlier build or test run reaches the
# package. The windows-cross preset, so the executable is built as the tests build it.
rm -rf "$build"
LUMETRA_BUILD_TAG=-release cmake --preset windows-cross >/dev/null
LUMETRA_BUILD_TAG=-release cmake --build --preset windows-cross --target windows_bundle

# dist/ holds this release only, so SHA256SUMS covers all of it.
rm -rf dist
scripts/pack-release.sh "$build" dist

printf '\n==== Lumetra %s: dist/%s\n\n' "$version" "$(cd dist && ls ./*.streamDeckPlugin | sed 's|^\./||')"
cat dist/SHA256SUMS
printf '\n==== release notes (CHANGELOG.md)\n\n%s\n' "$notes"
if [ -n "$changes" ]; then
    echo "release: built with uncommitted changes (LUMETRA_RELEASE_ALLOW_CHANGES=1): not a release." >&2
elif [ -z "$tagged" ]; then
    printf '\n==== once the package is tested (docs/releasing.md), tag this commit\n\n'
    printf 'git tag -a %s -m "Lumetra plugin %s" && git push origin %s\n' "$tag" "$version" "$tag"
fi
