#!/usr/bin/env bash
# The main job on the simulated runtime: installs the Debian packages that are missing, builds the
# adapter, the simulated runtime and the host tool, lists the channels, and acquires 300 frames
# from the simulated RGB channel into PNG files, printing the summary and writing the HTML report.
#   scripts/run-main-job.sh                         build in build/, pictures and report in
#                                                   build/main-job/
#   VAXO_BUILD_DIR=<dir> VAXO_MAIN_JOB_OUTPUT=<dir> scripts/run-main-job.sh
#   VAXO_TARGET=windows scripts/run-main-job.sh     the Windows build (build-win/) under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
host_runner=()
host_program=host/vaxo-host
flavour=Linux
case "${VAXO_TARGET:-linux}" in
    linux) ;;
    windows)
        flavour=Windows
        source scripts/windows-env.sh
        options+=("${vaxo_windows_cmake_options[@]}")
        host_runner=(wine)
        host_program=host/vaxo-host.exe
        ;;
    *) echo "unknown VAXO_TARGET=${VAXO_TARGET}" >&2; exit 2 ;;
esac
source scripts/stage-timer.sh
vaxo_stage "$flavour main job"
source scripts/install-deps.sh

default_build_dir=build
[ "${VAXO_TARGET:-linux}" = windows ] && default_build_dir=build-win
build_dir=${VAXO_BUILD_DIR:-$default_build_dir}
output=${VAXO_MAIN_JOB_OUTPUT:-$build_dir/main-job}

cmake -S . -B "$build_dir" -G Ninja "${options[@]}" "${vaxo_cmake_launcher[@]}"
[ "${VAXO_TARGET:-linux}" = windows ] && vaxo_start_wine "$build_dir"
cmake --build "$build_dir" --target vaxo-host

host=("${host_runner[@]}" "$build_dir/$host_program" --adapter-log "$output/adapter.log")
rm -rf "$output"
mkdir -p "$output"

echo "== Channels"
"${host[@]}" channels
echo
echo "== Acquisition"
"${host[@]}" --quiet-defaults acquire --channel 2 --frames 300 \
    --transformation RGB8PackedToPlanar --save-every 30 --output "$output/pictures" \
    --report "$output/report.html"
echo
echo "Pictures: $output/pictures   Report: $output/report.html   Adapter log: $output/adapter.log"
