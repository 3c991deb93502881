#!/usr/bin/env bash
# Sets up a fresh Debian machine when needed, builds everything and runs the tests.
#   scripts/run-tests.sh              normal build in build/
#   VAXO_SANITIZER=asan|tsan scripts/run-tests.sh   sanitizer build in build-asan/ or build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh

build_dir=build
options=()
case "${VAXO_SANITIZER:-}" in
    asan) build_dir=build-asan; options+=(-DVAXO_ASAN=ON) ;;
    tsan) build_dir=build-tsan; options+=(-DVAXO_TSAN=ON) ;;
    "") ;;
    *) echo "unknown VAXO_SANITIZER=${VAXO_SANITIZER}" >&2; exit 2 ;;
esac

cmake -S . -B "$build_dir" -G Ninja "${options[@]}"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
