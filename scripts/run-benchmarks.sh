#!/usr/bin/env bash
# Builds and runs the benchmarks (pixel transformations, engine fetch-and-copy and wake-up
# latency, the host's cycle through the exports), installing their Debian packages when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES:-} libbenchmark-dev libopencv-dev"
source scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DVAXO_BUILD_BENCH=ON -DVAXO_BUILD_TESTS=OFF \
    "${vaxo_cmake_launcher[@]}"
cmake --build build-bench --target vaxo_transformation_bench vaxo_engine_bench \
    vaxo_export_cycle_bench
build-bench/bench/vaxo_transformation_bench --benchmark_min_time=0.2 \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
build-bench/bench/vaxo_engine_bench --benchmark_min_time=1
build-bench/bench/vaxo_export_cycle_bench --benchmark_min_time=1 --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
