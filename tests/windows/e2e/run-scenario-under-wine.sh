#!/usr/bin/env bash
# Runs one end-to-end scenario against the Windows plugin under Wine: the Stream Deck simulator
# starts the bundle's lumetra-plugin.exe through Wine and, for "lumetra start", the stand-in's
# Windows face with its native engine (lumetra-sim-wine). Runs inside run-under-wine.sh, which
# provides the prefix and the display.
# usage: run-scenario-under-wine.sh [--install-under FOLDER] [--check-crlf] [--check-no-scripts-left]
#                                    BUNDLE BIN_DIR SCENARIO
#   --install-under FOLDER   copy the bundle into FOLDER (relative to the prefix's drive C) first
#   --check-crlf             afterwards, every script file the stand-in was given must have CR LF
#                            line ends and no bare LF
#   --check-no-scripts-left  afterwards, no file the plugin made during the run (lmsd*) may be
#                            left in the prefix's temporary folders. The prefix is shared by the
#                            whole ctest run, so this counts on the tests running one at a time
set -euo pipefail

install_under=
check_crlf=false
check_no_scripts_left=false
while [[ $1 == --* ]]; do
    case $1 in
        --install-under) install_under=$2; shift 2 ;;
        --check-crlf) check_crlf=true; shift ;;
        --check-no-scripts-left) check_no_scripts_left=true; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
bundle=$(realpath "$1")
bin=$(realpath "$2")
scenario=$3
simulator=$(cd "$(dirname "$0")/../../../tools/streamdeck-sim" && pwd)
: "${WINE_TMPDIR:?run this inside tests/windows/run-under-wine.sh}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -n $install_under ]]; then
    target="$WINEPREFIX/drive_c/$install_under/$(basename "$bundle")"
    rm -rf "$target"
    mkdir -p "$(dirname "$target")"
    cp -r "$bundle" "$target"
    bundle=$target
fi

# What the Stream Deck application would start, as one program for the simulator, which gives
# it a private TMPDIR: Wine needs the session's to find its server. When the plugin ends while
# one of its threads waits on the Wine server (the state timer always scans), Wine itself may
# print "wine client error:<thread>:" as the thread is torn down; that line is Wine's, not the
# plugin's, whose standard error must stay empty.
cat >"$work/lumetra-plugin" <<SCRIPT
#!/usr/bin/env bash
exec 2> >(grep --line-buffered -v '^wine client error:[0-9a-f]*:' >&2)
TMPDIR=$(printf %q "$WINE_TMPDIR") exec /usr/lib/wine/wine64 $(printf %q "$bundle/lumetra-plugin.exe") "\$@"
SCRIPT
chmod +x "$work/lumetra-plugin"

if $check_crlf; then
    export LUMETRA_KEEP_SCRIPTS=$work/scripts
    mkdir -p "$LUMETRA_KEEP_SCRIPTS"
fi

# The plugin's temporary folder is Wine's (C:\users\NAME\Temp), not the simulator's TMPDIR.
# The simulator reads the shipped manifest, which places the actions on dials.
touch "$work/started"
node "$simulator/cli.js" --conformance lumetra --plugin "$work/lumetra-plugin" --lumetra-sim "$bin/lumetra-sim-wine" \
    --bundle "$bundle" \
    --scenario "$scenario"

if $check_crlf; then
    shopt -s nullglob
    scripts=("$LUMETRA_KEEP_SCRIPTS"/*)
    if ((${#scripts[@]} == 0)); then
        echo "CR LF check: the stand-in was given no script" >&2
        exit 1
    fi
    for script in "${scripts[@]}"; do
        if ! perl -0777 -ne 'exit(/\r\n/ && !/(?<!\r)\n/ ? 0 : 1)' "$script"; then
            echo "CR LF check: $(basename "$script") has bare LF line ends:" >&2
            od -c "$script" | head -20 >&2
            exit 1
        fi
    done
    echo "CR LF check: ${#scripts[@]} script files, every line end CR LF"
fi

if $check_no_scripts_left; then
    # A file removed while the programs wind down is not left behind: one full run saw a script
    # file present as the simulator ended and gone when looked at later. Wait up to 3 s for that,
    # and say so when it happens.
    for tenth in $(seq 0 30); do
        left=$(find "$WINEPREFIX/drive_c/users" -name 'lmsd*' -newer "$work/started" 2>/dev/null)
        [[ -z $left ]] && break
        sleep 0.1
    done
    if [[ -z $left ]] && ((tenth > 0)); then
        echo "script files were still there as the run ended, gone within $((tenth * 100)) ms"
    fi
    if [[ -n $left ]]; then
        echo "files the plugin left in the temporary folder:" >&2
        echo "$left" >&2
        exit 1
    fi
    echo "no file of this run left in the temporary folder"
fi
