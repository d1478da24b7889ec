#!/usr/bin/env bash
# Writes the notices of everything of others that the Windows executable holds: the header-only
# libraries the cross build compiles in (the links in its header folder) and the archives and
# objects the linker took (its map), each traced to the Debian package that installed it, with
# that package's copyright file as the build machine has it. A file from no package stops it:
# its licence would be unknown.
# usage: third-party-notices.sh LINK_MAP HEADER_FOLDER OUTPUT
#   LINK_MAP       the executable's link map (-Wl,-Map); relative paths in it are the build's own
#   HEADER_FOLDER  the folder of links to the host's header-only libraries (cmake/CrossHeaders.cmake)
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 LINK_MAP HEADER_FOLDER OUTPUT" >&2
    exit 2
fi
map=$1
headers=$2
output=$3
fail() {
    echo "third-party notices: $*" >&2
    exit 1
}
[ -f "$map" ] || fail "$map is missing: link the executable with -Wl,-Map=$map."
[ -d "$headers" ] || fail "$headers is missing."

# What each package is to the plugin, in the order the notices list them; the last field names
# licence texts that the copyright file only points to and that belong with it.
known=(
    "libwebsocketpp-dev|WebSocket++ (websocketpp)|the WebSocket client that talks to the Stream Deck application, compiled in from its headers|"
    "libasio-dev|Asio (standalone)|the network and event loop library beneath it, compiled in from its headers|"
    "nlohmann-json3-dev|JSON for Modern C++ (nlohmann/json)|reads and writes every JSON message, compiled in from its headers|"
    "libspdlog-dev|spdlog|writes the plugin's log and its standard output, compiled in from its headers|"
    "libfmt-dev|{fmt}|formats the log's lines for spdlog, compiled in from its headers|"
    "mingw-w64-x86-64-dev|MinGW-w64 runtime|the C runtime's start-up code and extensions and the POSIX threads library (winpthreads), linked statically|"
    "g++-mingw-w64-x86-64-posix|GNU C++ library (libstdc++), from GCC|the C++ standard library, linked statically under the GCC Runtime Library Exception|/usr/share/common-licenses/GPL-3"
    "gcc-mingw-w64-x86-64-posix|GCC support library (libgcc)|the compiler's support routines, linked statically under the GCC Runtime Library Exception|/usr/share/common-licenses/GPL-3"
)

# The files of others: each header link's target, the archives whose members the linker took
# (the map's first section) and the object files it loaded.
used=$(
    for link in "$headers"/*; do realpath "$link"; done
    awk '
        /^Archive member included/ { archives = 1; next }
        archives && /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { archives = 0 }
        archives && /^[^ \t]/ { sub(/\(.*$/, ""); print }
        /^LOAD .*\.o$/ { print $2 }
    ' "$map" | sort -u | while IFS= read -r file; do
        # Relative paths are the build's own archives and objects.
        if [[ $file == /* ]]; then realpath "$file"; fi
    done
)
[ -n "$used" ] || fail "$map names no archive or object of others: is it a link map?"

# One query for all: "package[:arch][, other]: /path" per file that a package installed.
declare -A owner_of=()
while IFS= read -r line; do
    [[ $line == diversion* ]] && continue
    owner=${line%%: /*}
    owner=${owner%%,*}
    owner_of[${line#*: }]=${owner%%:*}  # without the architecture
done < <(printf '%s\n' "$used" | sort -u | xargs -d '\n' dpkg-query -S 2>/dev/null || true)

declare -A files_of=()
packages=()
while IFS= read -r file; do
    package=${owner_of[$file]:-}
    [ -n "$package" ] || fail "$file comes from no Debian package, so its licence is unknown."
    [ -n "${files_of[$package]:-}" ] || packages+=("$package")
    files_of[$package]+="${file}"$'\n'
done < <(printf '%s\n' "$used" | sort -u)

# Known packages in the table's order, then any other, by name.
ordered=()
for row in "${known[@]}"; do
    [ -z "${files_of[${row%%|*}]:-}" ] || ordered+=("${row%%|*}")
done
for package in $(printf '%s\n' "${packages[@]}" | sort); do
    grep -qx "$package" <(printf '%s\n' "${ordered[@]}") || ordered+=("$package")
done

rule() { printf '%s\n' "================================================================================"; }
declare -A text_of=()
extras=()
{
    cat <<'EOF'
Third-party notices for lumetra-plugin.exe

The plugin's own code is under the licence in LICENSE, beside this file. The executable also
holds the work of others, listed here with the copyright and licence texts of each, as the
Debian packages they were built from give them.
EOF
    for package in "${ordered[@]}"; do
        row=$(printf '%s\n' "${known[@]}" | grep "^$package|" || true)
        IFS='|' read -r _ name what extra <<<"$row"
        if [ -z "$row" ]; then
            name=$package
            what=$(dpkg-query -W -f='${binary:Summary}' "$package")
        fi
        copyright=/usr/share/doc/$package/copyright
        [ -f "$copyright" ] || fail "$package has no $copyright."
        sum=$(sha256sum <"$copyright")
        printf '\n'
        rule
        printf '%s\n' "$name"
        rule
        printf '\nWhat it is here: %s.\n' "$what"
        printf 'Built from: the Debian package %s, version %s:\n' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
        printf '%s' "${files_of[$package]}" | sed 's/^/    /'
        if [ -n "${text_of[$sum]:-}" ]; then
            printf '\nIts copyright and licence texts are those of %s, above.\n' "${text_of[$sum]}"
        else
            text_of[$sum]=$name
            printf '\n'
            cat "$copyright"
        fi
        if [ -n "$extra" ]; then
            printf '\nThe full text of %s, to which the above refers, is at the end of this file.\n' "$(basename "$extra")"
            grep -qx "$extra" <(printf '%s\n' "${extras[@]}") || extras+=("$extra")
        fi
    done
    for extra in "${extras[@]}"; do
        [ -f "$extra" ] || fail "$extra is missing."
        printf '\n'
        rule
        printf '%s\n' "$(basename "$extra")"
        rule
        printf '\n'
        cat "$extra"
    done
} >"$output.new"
mv "$output.new" "$output"
