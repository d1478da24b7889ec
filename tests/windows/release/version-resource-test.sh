#!/usr/bin/env bash
# The executable's version resource against the manifest it ships with: the built one matches,
# and a manifest or LICENSE that says otherwise is caught, field by field.
# usage: version-resource-test.sh EXE MANIFEST LICENSE
set -euo pipefail
exe=$1
manifest=$2
license=$3
check=$(dirname "$0")/../../../scripts/check-version-resource.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$exe" "$manifest" "$license"

failed=0
# case name | sed program for the manifest | sed program for LICENSE | field the check must name
while IFS='|' read -r case manifest_edit license_edit field; do
    sed -E "$manifest_edit" "$manifest" >"$work/manifest.json"
    sed -E "$license_edit" "$license" >"$work/LICENSE"
    cmp -s "$work/manifest.json" "$manifest" && cmp -s "$work/LICENSE" "$license" &&
        { echo "FAIL $case: the edit changed nothing"; failed=1; continue; }
    if report=$("$check" "$exe" "$work/manifest.json" "$work/LICENSE" 2>&1); then
        echo "FAIL $case: the check passed: $report"
        failed=1
    elif ! grep -q "^  $field is " <<<"$report"; then
        echo "FAIL $case: the check did not name $field: $report"
        failed=1
    else
        echo "ok   $case"
    fi
done <<'CASES'
a higher version in the manifest|s/"Version": "[^"]*"/"Version": "1.0.1.0"/||FileVersion
the last part of the version differs|s/"Version": "([0-9]+\.[0-9]+\.[0-9]+)\.[0-9]+"/"Version": "\1.7"/||PRODUCTVERSION
another author|s/"Author": "[^"]*"/"Author": "Someone Else"/||CompanyName
another executable name|s/"CodePathWin": "[^"]*"/"CodePathWin": "plugin.exe"/||OriginalFilename
another copyright holder||s/^Copyright .*/Copyright (c) 2027 Someone Else/|LegalCopyright
CASES
exit $failed
