#!/usr/bin/env bash
# make release: from a clean checkout, a fresh Windows build, packed into
# dist/com.korvane.lumetra-<version>.streamDeckPlugin with dist/SHA256SUMS, then that version's
# release notes from CHANGELOG.md. docs/releasing.md says what comes before and after.
# LUMETRA_RELEASE_ALLOW_CHANGES=1 packs a tree with uncommitted changes, for trying the command;
# such a package is not a release.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release-windows

fail() {
    echo "release: $*" >&2
    exit 1
}
changes=$(git status --porcelain --untracked-files=normal 2>/dev/null) ||
    fail "$(pwd) is not a git checkout. Release from a clone of the repository."
if [ -n "$changes" ] && [ "${LUMETRA_RELEASE_ALLOW_CHANGES:-}" != 1 ]; then
    printf '%s\n' "$changes" >&2
    fail "the tree has the changes above. A release is built from a commit: commit or stash them, then run make release again."
fi

# A build folder of its own, made afresh: nothing of an earlier build or test run reaches the
# package. The windows-cross preset, so the executable is built as the tests build it.
rm -rf "$build"
LUMETRA_BUILD_TAG=-release cmake --preset windows-cross >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
notes=$(scripts/release-notes.sh "$version")
LUMETRA_BUILD_TAG=-release cmake --build --preset windows-cross --target windows_bundle

# dist/ holds this release only, so SHA256SUMS covers all of it.
rm -rf dist
scripts/pack-release.sh "$build" dist

printf '\n==== Lumetra %s: dist/%s\n\n' "$version" "$(cd dist && ls ./*.streamDeckPlugin | sed 's|^\./||')"
cat dist/SHA256SUMS
printf '\n==== release notes (CHANGELOG.md)\n\n%s\n' "$notes"
[ -z "$changes" ] || echo "release: built with uncommitted changes (LUMETRA_RELEASE_ALLOW_CHANGES=1): not a release." >&2
