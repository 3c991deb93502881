#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each from its seed corpus for a bounded time, installing clang when missing.
#   VAXO_FUZZ_SECONDS   seconds per target (default 60)
# Inputs that fail land in build-fuzz/findings/<target>/; a failing target fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES:-} clang libclang-rt-14-dev"
source scripts/stage-timer.sh
vaxo_stage "Fuzz build"
source scripts/install-deps.sh

seconds="${VAXO_FUZZ_SECONDS:-60}"
targets=(boards_file_fuzzer applet_description_fuzzer configuration_file_fuzzer
         feature_text_fuzzer export_sequence_fuzzer)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVAXO_FUZZ=ON -DVAXO_BUILD_TESTS=OFF \
    "${vaxo_cmake_launcher[@]}"
cmake --build build-fuzz --target "${targets[@]}"
vaxo_stage "Fuzzing"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/${target}"
    findings="build-fuzz/findings/${target}"
    mkdir -p "$corpus" "$findings"
    echo "== ${target} (${seconds} s)"
    # New inputs go to the build's corpus; the seeds in the repository stay as they are.
    if ! "build-fuzz/fuzz/${target}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="${findings}/" "$corpus" "fuzz/corpus/${target}"; then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that found a failure: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
    exit 1
fi
