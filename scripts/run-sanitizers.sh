#!/usr/bin/env bash
# Builds Pyxo with clang's sanitizers and runs the tests in them:
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer, the whole test suite (build/asan);
#   tsan: ThreadSanitizer, the threaded tests (build/tsan).
# Usage: scripts/run-sanitizers.sh [asan|tsan|all]   (needs scripts/setup-debian.sh to have run)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
stage=${1:-all}
jobs=${PYXO_JOBS:-$(nproc)}

export CC=clang-14 CXX=clang++-14
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp:print_suppressions=0"

configure ()
{
    local dir=$1 sanitizers=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYXO_SANITIZE="$sanitizers" \
        -DPYXO_BUILD_BENCHMARKS=OFF "$@"
}

if [ "$stage" = asan ] || [ "$stage" = all ]; then
    start=$SECONDS
    # The fuzz targets share this build (scripts/run-fuzz.sh); every test runs here too.
    configure build/asan address,undefined -DPYXO_FUZZ=ON
    cmake --build build/asan --parallel "$jobs"
    ctest --test-dir build/asan --output-on-failure --parallel "$jobs" --timeout 900
    echo "asan+ubsan stage: $((SECONDS - start)) s"
fi

if [ "$stage" = tsan ] || [ "$stage" = all ]; then
    start=$SECONDS
    configure build/tsan thread
    # Only the threaded tests and what they need (they exist once the plug-in's code does).
    targets=$(ninja -C build/tsan -t targets all)
    if grep -q '^pyxo_threaded_tests:' <<< "$targets"; then
        cmake --build build/tsan --parallel "$jobs" --target pyxo_threaded_tests
    fi
    ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 900 -L threaded
    echo "tsan stage: $((SECONDS - start)) s"
fi
