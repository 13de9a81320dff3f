#!/usr/bin/env bash
# Builds everything (Release) against JUCE 8, Debian 13's JUCE 8.0.6 source tree, and runs every test,
# as scripts/run-tests.sh does against Debian 12's JUCE 7. The tree is fetched once into build/.
# Usage: scripts/run-juce8.sh   (build folder: build/juce8)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PYXO_JOBS:-$(nproc)}

bash scripts/setup-debian.sh
juce=$(bash scripts/fetch-debian-source.sh trixie juce)

# Configuring builds JUCE's juceaide first.
start=$SECONDS
cmake -S . -B build/juce8 -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYXO_JUCE_SOURCE_DIR="$juce" \
    -DPYXO_WARNINGS_AS_ERRORS=ON
echo "juce 8 configure: $((SECONDS - start)) s"

start=$SECONDS
cmake --build build/juce8 --parallel "$jobs"
echo "juce 8 build: $((SECONDS - start)) s"

start=$SECONDS
ctest --test-dir build/juce8 --output-on-failure --parallel "$jobs" --timeout 600
echo "juce 8 tests: $((SECONDS - start)) s"
