#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in a private Wine prefix under build/ that is made on
# first use. CMake uses it as the cross-compiling emulator, so CTest runs the Windows tests through it.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# The prefix's shared documents folder (where the plug-in keeps its preset folder) follows the variable
# PYXO_TEST_DOCUMENTS, and every run gets a fresh, empty folder of its own for it, removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

export WINEPREFIX=${PYXO_WINEPREFIX:-$root/build/wine-prefix}
export WINEDEBUG=-all
# No installer dialogs for Mono and Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine links a prefix's Documents, Desktop and the like to folders in HOME: keep those inside the prefix too.
export HOME=$WINEPREFIX-home
mkdir -p "$HOME"
wine=/usr/lib/wine/wine64

# One process makes the prefix; others wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.pyxo-ready" ]; then
        rm -rf "$WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1
        "$wine" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
            /v 'Common Documents' /t REG_EXPAND_SZ /d '%PYXO_TEST_DOCUMENTS%' /f >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        touch "$WINEPREFIX/.pyxo-ready"
    fi

    # Wine's desktop process takes the X display of the program that starts it, and the prefix's other
    # programs share it: with another display (or none) a program waits until those have ended.
    if [ "$(cat "$WINEPREFIX.display" 2>/dev/null || true)" != "${DISPLAY:-none}" ]; then
        /usr/lib/wine/wineserver -w
        echo "${DISPLAY:-none}" > "$WINEPREFIX.display"
    fi
) 9>"$WINEPREFIX.lock"

documentsRoot=$WINEPREFIX/drive_c/pyxo-documents
mkdir -p "$documentsRoot"
documents=$(mktemp -d "$documentsRoot/run-XXXXXX")
trap 'rm -rf "$documents"' EXIT
export PYXO_TEST_DOCUMENTS="C:\\pyxo-documents\\$(basename "$documents")"

"$wine" "$@"
