#!/usr/bin/env bash
# The soak run: one million images through the adapter's exports on the simulated runtime, across
# every strategy and transformation with strategy changes, re-made buffers and stop/start in
# between; prints the frames, rate, losses by kind and resident memory, and fails on any
# unaccounted frame or buffer, out-of-order picture or memory growth. The test suite runs a short
# soak (soak_short).
#   scripts/run-soak.sh [images]           build in build/ (VAXO_BUILD_DIR chooses another)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh

build_dir=${VAXO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "${vaxo_cmake_launcher[@]}"
cmake --build "$build_dir" --target vaxo_soak
"$build_dir/tests/soak/vaxo_soak" --frames "${1:-1000000}"
