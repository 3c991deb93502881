#!/usr/bin/env bash
# The main job on the simulated runtime: installs the Debian packages that are missing, builds the
# adapter, the simulated runtime and the host tool, lists the channels, and acquires 300 frames
# from the simulated RGB channel into PNG files, printing the summary.
#   scripts/run-main-job.sh                         build in build/, pictures in build/main-job/
#   VAXO_BUILD_DIR=<dir> VAXO_MAIN_JOB_OUTPUT=<dir> scripts/run-main-job.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh

build_dir=${VAXO_BUILD_DIR:-build}
output=${VAXO_MAIN_JOB_OUTPUT:-$build_dir/main-job}

cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target vaxo-host

host=("$build_dir/host/vaxo-host" --adapter-log "$output/adapter.log")
rm -rf "$output"
mkdir -p "$output"

echo "== Channels"
"${host[@]}" channels
echo
echo "== Acquisition"
"${host[@]}" --quiet-defaults acquire --channel 2 --frames 300 \
    --transformation RGB8PackedToPlanar --save-every 30 --output "$output/pictures"
echo
echo "Pictures: $output/pictures   Adapter log: $output/adapter.log"
