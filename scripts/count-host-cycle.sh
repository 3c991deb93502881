#!/usr/bin/env bash
# Counts the host cycle's cost per frame under callgrind (instructions and lock acquisitions,
# not time), so that the figures are the same on every run of the same build.
#
# bench/vaxo_host_cycle_count runs WaitForIntegration, GetImageAttributes and GetImage on one
# 640x480 Gray8 channel (NewestOnly, software trigger) for a given number of frames. It runs
# under callgrind once per export and frame count (200 and 1,200); in each run the program
# switches callgrind's instrumentation on for the calls of that export only (callgrind's call
# counts, unlike its costs, are kept whenever instrumentation is on, so --toggle-collect alone
# would count the calls of the whole process). scripts/callgrind-host-cycle.py takes the
# difference of the two frame counts / 1,000 and splits it into the copy, the adapter's own code
# and the simulated frame-grabber library, counts lock calls by the library that made them and
# atomic read-modify-writes (from the instruction addresses and objdump) by where they ran.
#
# Usage: scripts/count-host-cycle.sh [BUILD_DIR]   (default build-count; output files are kept in
# BUILD_DIR/callgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES:-} libbenchmark-dev libopencv-dev valgrind"
source scripts/install-deps.sh
build="${1:-build-count}"
low=200
high=1200

# The header check is made again, in case the build directory was configured before valgrind.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAXO_BUILD_BENCH=ON \
    -DVAXO_BUILD_TESTS=OFF -UVAXO_HAVE_CALLGRIND_H "${vaxo_cmake_launcher[@]}" >/dev/null
cmake --build "$build" --target vaxo_host_cycle_count >/dev/null
program="$build/bench/vaxo_host_cycle_count"
out="$build/callgrind"
mkdir -p "$out"

pairs=()
for export in WaitForIntegration GetImageAttributes GetImage; do
    for frames in "$low" "$high"; do
        rm -f "$out/$export.$frames.out"*
        valgrind --tool=callgrind --dump-instr=yes --instr-atstart=no --separate-threads=yes \
            --callgrind-out-file="$out/$export.$frames.out" \
            --log-file="$out/$export.$frames.log" "$program" "$frames" "$export" >/dev/null
        # Only the host's thread (the first, -01) is counted. The library's thread may go back
        # to a timed wait while a counted call runs (a few hundred instructions in a run); that
        # is its own file and changes nothing of the host's.
    done
    pairs+=("$export=$out/$export.$low.out-01,$out/$export.$high.out-01")
done

echo "Host cycle under callgrind: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . || echo ' (modified)'), $(valgrind --version)"
python3 scripts/callgrind-host-cycle.py "$low" "$high" "${pairs[@]}"
