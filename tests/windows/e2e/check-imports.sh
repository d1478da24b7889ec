#!/usr/bin/env bash
# The executable must start on a bare Windows: every DLL it imports is one of Windows' own, none
# of MinGW's runtime (libstdc++, libgcc, winpthread) that a static link leaves out.
# usage: check-imports.sh EXE
set -euo pipefail
exe=$1
allowed='^(kernel32|user32|ws2_32|mswsock|msvcrt|ucrtbase|advapi32|api-ms-win-crt-[a-z0-9-]+)\.dll$'

mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
if ((${#dlls[@]} == 0)); then
    echo "no import table found in $exe" >&2
    exit 1
fi
status=0
for dll in "${dlls[@]}"; do
    if [[ ${dll,,} =~ $allowed ]]; then
        echo "  $dll"
    else
        echo "  $dll   <- not a Windows DLL" >&2
        status=1
    fi
done
exit "$status"
