#!/usr/bin/env bash
# Builds the libFuzzer targets (in the AddressSanitizer + UBSan build, build/asan) and runs each one
# for a bounded time, starting from its committed seed corpus.
# Usage: scripts/run-fuzz.sh [seconds per target, default 60] [target ...]
# New corpus entries go to build/fuzz-corpus/<target>; crashes to build/fuzz-findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_state fuzz_preset fuzz_midi)
fi
jobs=${PYXO_JOBS:-$(nproc)}

export CC=clang-14 CXX=clang++-14
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYXO_SANITIZE=address,undefined \
    -DPYXO_BUILD_BENCHMARKS=OFF -DPYXO_FUZZ=ON
cmake --build build/asan --parallel "$jobs" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    corpus=build/fuzz-corpus/$target
    findings=build/fuzz-findings/$target
    mkdir -p "$corpus" "$findings"
    start=$SECONDS
    if ! "build/asan/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$target"; then
        echo "$target: FAILED, see $findings" >&2
        status=1
    fi
    echo "$target: $((SECONDS - start)) s"
done
exit $status
