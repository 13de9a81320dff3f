#!/usr/bin/env bash
# Builds Steinberg's VST3 validator from Debian 13's vst3sdk source package and prints the path of the
# validator program. Cached: when the program is already built, only its path is printed.
#
#   scripts/build-validator.sh [BUILD-FOLDER [EXTRA-CMAKE-ARGUMENT...]]
#
# BUILD-FOLDER defaults to build/validator. Extra arguments go to CMake's configure step, for example
# -DCMAKE_TOOLCHAIN_FILE=... for a cross-build. Everything but the program's path goes to stderr.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=${1:-$root/build/validator}
shift || true
case $buildDir in
    /*) ;;
    *) buildDir=$root/$buildDir ;;
esac

find_validator() {
    find "$buildDir/bin" -type f \( -name validator -o -name validator.exe \) 2>/dev/null | head -n 1 || true
}

existing=$(find_validator)
if [ -n "$existing" ] && [ -f "$buildDir/.built" ]; then
    echo "$existing"
    exit 0
fi

sdk=$(bash "$root/scripts/fetch-debian-source.sh" trixie vst3sdk)

# The package names the folder public-sdk; the SDK's own CMake files want public.sdk.
if [ ! -e "$sdk/public.sdk" ]; then
    ln -s public-sdk "$sdk/public.sdk"
fi

cmake -S "$sdk" -B "$buildDir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
    -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
    "$@" >&2
cmake --build "$buildDir" --target validator --parallel "$(nproc)" >&2

built=$(find_validator)
if [ -z "$built" ]; then
    echo "$0: the build produced no validator under $buildDir/bin" >&2
    exit 1
fi
touch "$buildDir/.built"
echo "$built"
