#!/usr/bin/env bash
# Installs everything the build, the tests, the benchmarks and the hardening stages need on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    build-essential g++ cmake ninja-build pkg-config git dpkg-dev debian-archive-keyring \
    juce-modules-source \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang-14 libclang-rt-14-dev llvm-14 \
    xvfb xauth \
    clang-format
