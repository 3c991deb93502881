#!/usr/bin/env bash
# Sets up a fresh Debian machine when needed, builds everything and runs the tests.
#   scripts/run-tests.sh              normal build in build/
#   VAXO_SANITIZER=asan|tsan scripts/run-tests.sh   sanitizer build in build-asan/ or build-tsan/
#   VAXO_TARGET=windows scripts/run-tests.sh    Windows cross-build in build-win/, tests under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
case "${VAXO_TARGET:-linux}" in
    linux) flavour=Linux ;;
    windows) flavour=Windows; source scripts/windows-env.sh ;;
    *) echo "unknown VAXO_TARGET=${VAXO_TARGET}" >&2; exit 2 ;;
esac
case "${VAXO_SANITIZER:-}" in
    asan) flavour=ASan ;;
    tsan) flavour=TSan ;;
esac
source scripts/stage-timer.sh
vaxo_stage "$flavour build"
source scripts/install-deps.sh

# Any sanitizer report fails the test that made it: AddressSanitizer and ThreadSanitizer stop at
# their first report with a failing exit code, LeakSanitizer (on with AddressSanitizer) checks at
# exit, UndefinedBehaviorSanitizer stops at its first report (the build also makes it
# unrecoverable). Options already in the environment come last and win. The suite's
# sanitizer_reports_fail_* tests show that a report does fail.
build_dir=build
options=()
case "${VAXO_SANITIZER:-}" in
    asan)
        build_dir=build-asan
        options+=(-DVAXO_ASAN=ON)
        export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        export LSAN_OPTIONS="exitcode=23${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
        ;;
    tsan)
        build_dir=build-tsan
        options+=(-DVAXO_TSAN=ON)
        export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
        ;;
    "") ;;
    *) echo "unknown VAXO_SANITIZER=${VAXO_SANITIZER}" >&2; exit 2 ;;
esac

if [ "${VAXO_TARGET:-linux}" = windows ]; then
    [ -n "${VAXO_SANITIZER:-}" ] && { echo "the Windows build has no sanitizers" >&2; exit 2; }
    build_dir=build-win
    options+=("${vaxo_windows_cmake_options[@]}")
    vaxo_start_wine "$build_dir"
fi

cmake -S . -B "$build_dir" -G Ninja "${options[@]}" "${vaxo_cmake_launcher[@]}"
cmake --build "$build_dir"
vaxo_stage "$flavour suite"
# The browser test (label "browser") needs Chromium: scripts/run-browser-tests.sh runs it.
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -LE browser

# ctest runs every test case in a process of its own; a developer runs a whole test program in
# one. Running programs whole keeps state that one case leaves behind in the process for the next
# from going unnoticed: on Linux and under Wine every test program, its cases in a shuffled order
# (the seed is printed; --gtest_shuffle --gtest_random_seed=<seed> repeats the order), about half
# a minute on Linux and a minute or two under Wine; under the sanitizers, where that takes much
# longer, the camera programs.
runner=()
suffix=
if [ "${VAXO_TARGET:-linux}" = windows ]; then
    runner=(scripts/wine-run.sh wine)
    suffix=.exe
fi
if [ -z "${VAXO_SANITIZER:-}" ]; then
    # The browser test needs Chromium; scripts/run-browser-tests.sh runs it.
    mapfile -t programs < <(find "$build_dir/tests" -type f -executable -name "*test*$suffix" \
        ! -name '*.so' ! -name '*browser*' | sort)
    seed=$((RANDOM % 99999 + 1))
    shuffle=(--gtest_shuffle "--gtest_random_seed=$seed")
    echo "Test programs run whole, shuffled with seed $seed"
else
    programs=("$build_dir/tests/camera/camera_tests$suffix"
              "$build_dir/tests/camera/camera_library_binding_tests$suffix")
    shuffle=()
fi
vaxo_stage "$flavour programs run whole"
for program in "${programs[@]}"; do
    echo "Running ${program#"$build_dir"/} whole"
    "${runner[@]}" "$program" --gtest_brief=1 "${shuffle[@]}"
done
