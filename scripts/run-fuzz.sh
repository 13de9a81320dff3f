#!/usr/bin/env bash
# Builds the libFuzzer targets (in the AddressSanitizer + UBSan build, build/asan) and runs each one
# for a bounded time, starting from its committed seed corpus.
# Usage: scripts/run-fuzz.sh [seconds per target, default 60] [target ...]
# Each run starts from the fixed libFuzzer seed PYXO_FUZZ_SEED (default 1), so that runs from a fresh
# clone repeat the same mutations; PYXO_FUZZ_SEED=0 lets libFuzzer pick one.
# New corpus entries go to build/fuzz-corpus/<target>; crashes to build/fuzz-findings/<target>;
# libFuzzer's own output to build/fuzz-logs/<target>.log, the build's to build/fuzz-logs/build.log.
# Only each target's final figures are printed, and on a finding the tail of its log.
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
seed=${PYXO_FUZZ_SEED:-1}

export CC=clang-14 CXX=clang++-14
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p build/fuzz-logs
if ! {
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYXO_SANITIZE=address,undefined \
        -DPYXO_BUILD_BENCHMARKS=OFF -DPYXO_FUZZ=ON &&
        cmake --build build/asan --parallel "$jobs" --target "${targets[@]}"
} > build/fuzz-logs/build.log 2>&1; then
    tail -n 40 build/fuzz-logs/build.log >&2
    echo "building the fuzz targets FAILED, see build/fuzz-logs/build.log" >&2
    exit 1
fi

# The value of one "stat::<name>: <value>" line of a log.
final_stat ()
{
    sed -n "s/^stat::$2: *//p" "$1" | tail -n 1
}

status=0
for target in "${targets[@]}"; do
    corpus=build/fuzz-corpus/$target
    findings=build/fuzz-findings/$target
    log=build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$findings" build/fuzz-logs
    start=$SECONDS
    result=ok
    if ! "build/asan/tests/fuzz/$target" -seed="$seed" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
        "tests/fuzz/corpus/$target" > "$log" 2>&1; then
        result=FAILED
        status=1
    fi
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
    echo "$target: $result, seed $seed, $((SECONDS - start)) s, $(final_stat "$log" number_of_executed_units) runs," \
        "$(final_stat "$log" average_exec_per_sec) exec/s, ${coverage:-no coverage reported}," \
        "$(final_stat "$log" new_units_added) new inputs, peak $(final_stat "$log" peak_rss_mb) MB"
    if [ "$result" = FAILED ]; then
        echo "--- last lines of $log:" >&2
        tail -n 40 "$log" >&2
        crash=$(sed -n 's/.*Test unit written to \([^ ]*\).*/\1/p' "$log" | tail -n 1)
        echo "$target: FAILED, input: ${crash:-none written, see $findings}" >&2
    fi
done
exit $status
