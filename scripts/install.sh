#!/usr/bin/env bash
# Installs the dependencies, builds Pyxo (Release) and installs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --parallel "$(nproc)"
cmake --install build/release
