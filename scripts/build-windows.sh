#!/usr/bin/env bash
# Cross-builds Pyxo.vst3 for 64-bit Windows with MinGW-w64 (JUCE 7.0.5) into build/windows.
#
#   scripts/build-windows.sh           installs the cross tools and Wine, builds the MinGW libjpeg and
#                                      libpng once (build/mingw-deps), then the plug-in and its tests
#   scripts/build-windows.sh --test    also runs the tests and Steinberg's validator under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runTests=0
[ "${1:-}" = "--test" ] && runTests=1

jobs=${PYXO_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$root/build/mingw-deps
build=$root/build/windows

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        libz-mingw-w64-dev wine wine64 xvfb xauth \
        cmake ninja-build dpkg-dev juce-modules-source libgtest-dev >/dev/null
fi

# libjpeg and libpng for MinGW, static, from Debian 12's own source packages; built once.
if [ ! -f "$deps/.complete" ]; then
    rm -rf "$deps" "$root/build/mingw-deps-build"
    jpegSource=$(bash scripts/fetch-debian-source.sh bookworm libjpeg-turbo)
    pngSource=$(bash scripts/fetch-debian-source.sh bookworm libpng1.6)
    common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps")

    cmake -S "$jpegSource" -B build/mingw-deps-build/jpeg "${common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
    cmake --build build/mingw-deps-build/jpeg --parallel "$jobs" --target jpeg-static >/dev/null
    mkdir -p "$deps/include" "$deps/lib"
    cp build/mingw-deps-build/jpeg/libjpeg.a "$deps/lib/"
    cp build/mingw-deps-build/jpeg/jconfig.h "$jpegSource"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/include/"
    # JUCE's JPEG code includes jpegint.h too.
    cp "$jpegSource/jpegint.h" "$deps/include/"
    # JUCE includes the Windows headers in another order than libjpeg expects: define boolean whether
    # or not rpcndr.h came first (both say unsigned char).
    sed -i 's|^#ifndef __RPCNDR_H__.*$|#if 1|' "$deps/include/jconfig.h"

    cmake -S "$pngSource" -B build/mingw-deps-build/png "${common[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
    cmake --build build/mingw-deps-build/png --parallel "$jobs" >/dev/null
    cmake --install build/mingw-deps-build/png >/dev/null

    # GoogleTest from the sources that Debian's libgtest-dev ships.
    cmake -S /usr/src/googletest -B build/mingw-deps-build/gtest "${common[@]}" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build build/mingw-deps-build/gtest --parallel "$jobs" >/dev/null
    cmake --install build/mingw-deps-build/gtest >/dev/null
    touch "$deps/.complete"
fi

start=$SECONDS
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$deps" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DPYXO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
echo "windows build: $((SECONDS - start)) s"

# Steinberg's validator for Windows, cross-built the same way; its self-test after the build would need Windows.
validator=$(bash scripts/build-validator.sh build/windows-validator \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PROJECT_vstsdk_INCLUDE="$root/cmake/PyxoPlatform.cmake" \
    -DSMTG_RUN_VST_VALIDATOR=OFF 2>build/windows-validator.log) || { tail -n 30 build/windows-validator.log; exit 1; }

if [ "$runTests" -eq 1 ]; then
    stage=$SECONDS
    bundle=$build/processor/Pyxo_artefacts/Release/VST3/Pyxo.vst3
    bash scripts/run-validator.sh "$validator" "$bundle" build/windows-validator/report.txt bash scripts/wine-run.sh
    echo "windows validator stage: $((SECONDS - stage)) s"

    stage=$SECONDS
    # One display for every program of the Wine prefix (the hosted editor test opens a window).
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
    echo "windows tests under wine: $((SECONDS - stage)) s"
fi
