#!/usr/bin/env bash
# Checks that the Windows executable's version resource (what Windows shows in its Properties)
# says what the bundle's manifest says: the version, the maker, the product and the file name,
# and LICENSE's copyright line. It reads the resource back from the executable with MinGW's
# windres, so it checks the file a user gets, stripped or not.
# usage: check-version-resource.sh EXE MANIFEST [LICENSE]   (LICENSE: default the repository's)
set -euo pipefail
exe=$1
manifest=$2
license=${3:-$(dirname "$0")/../LICENSE}

if ! rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>&1); then
    echo "version resource: cannot read the resources of $exe: $rc" >&2
    exit 1
fi
if ! grep -q '^1 VERSIONINFO' <<<"$rc"; then
    echo "version resource: $exe has none. Build it with CMake, which compiles cmake/lumetra-plugin.rc.in into it." >&2
    exit 1
fi

string_value() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"\$/\1/p" <<<"$rc"; }
number_value() { sed -n "s/^ *$1 //p" <<<"$rc" | tr -d ' ' | tr , .; }

{
    IFS= read -r version
    IFS= read -r name
    IFS= read -r author
    IFS= read -r code_path
} < <(node -e 'const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
               for (const key of ["Version", "Name", "Author", "CodePathWin"]) console.log(String(m[key] ?? ""))' "$manifest")
copyright=$(grep -m1 '^Copyright ' "$license" || true)

faults=()
expect() {  # field, what it holds, what it should hold, where that comes from
    [ "$2" = "$3" ] || faults+=("$1 is \"$2\", $4 is \"$3\"")
}
expect FILEVERSION "$(number_value FILEVERSION)" "$version" "the manifest's Version"
expect PRODUCTVERSION "$(number_value PRODUCTVERSION)" "$version" "the manifest's Version"
expect FileVersion "$(string_value FileVersion)" "$version" "the manifest's Version"
expect ProductVersion "$(string_value ProductVersion)" "$version" "the manifest's Version"
expect CompanyName "$(string_value CompanyName)" "$author" "the manifest's Author"
expect OriginalFilename "$(string_value OriginalFilename)" "$code_path" "the manifest's CodePathWin"
expect LegalCopyright "$(string_value LegalCopyright)" "$copyright" "LICENSE's copyright line"
for field in ProductName FileDescription; do
    found=$(string_value "$field")
    [[ -n "$name" && "$found" == *"$name"* ]] || faults+=("$field is \"$found\", without the manifest's Name \"$name\"")
done

if ((${#faults[@]} > 0)); then
    echo "version resource: $exe does not match $manifest:" >&2
    printf '  %s\n' "${faults[@]}" >&2
    echo "The executable was built from other sources than this bundle: build it again from this tree (the version is set in CMakeLists.txt's project(), the rest comes from the manifest and LICENSE; docs/releasing.md)." >&2
    exit 1
fi
echo "version resource: $exe is $name $version by $author, as the manifest says"
