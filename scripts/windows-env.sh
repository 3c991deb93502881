# The Windows cross-build and its Wine: packages, build folder, toolchain and a throw-away Wine
# prefix that is removed (and its wineserver stopped) when the sourcing script exits. Sourced by
# run-tests.sh and run-main-job.sh when VAXO_TARGET=windows, and by package-windows.sh and
# check-windows-package.sh.
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES:-} g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev googletest"
vaxo_windows_cmake_options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)

# vaxo_start_wine <build folder>: the prefix lies inside the build folder, so that the tests'
# temporary runtime roots (in the prefix's Temp folder) are on the file system of the built
# libraries and can link to them instead of copying them.
vaxo_start_wine() {
    mkdir -p "$1"
    export WINEPREFIX
    WINEPREFIX=$(mktemp -d "$(cd "$1" && pwd)/wine-prefix.XXXXXX")
    export WINEDEBUG=-all
    # No Mono or Gecko installers: nothing here needs .NET or a browser engine.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    trap vaxo_stop_wine EXIT
    echo "Wine prefix: $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
}

vaxo_stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
