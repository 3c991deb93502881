#!/usr/bin/env bash
# The browser test of the acquisition report (ctest label "browser"): a short acquisition on the
# simulated runtime with frames lost on purpose, its report rendered by headless Chromium (Debian's
# chromium, installed here when missing: the normal suite does not need it). Takes a few seconds.
#   scripts/run-browser-tests.sh                    build in build/
#   VAXO_BUILD_DIR=<dir> scripts/run-browser-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES:-} chromium"
source scripts/stage-timer.sh
vaxo_stage "Browser test"
source scripts/install-deps.sh

build_dir=${VAXO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "${vaxo_cmake_launcher[@]}"
cmake --build "$build_dir" --target vaxo_host_browser_test
ctest --test-dir "$build_dir" --output-on-failure -L browser --no-tests=error --timeout 120
