#!/usr/bin/env bash
# Installs the dependencies, builds everything (Release) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYXO_WARNINGS_AS_ERRORS=ON
cmake --build build/release --parallel "$(nproc)"
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)" --timeout 600
