# The compiler cache (Debian's ccache) for every build of the scripts: Linux, mingw-w64, the
# sanitizer builds and clang. Sourced by install-deps.sh, from the clone's root, after the
# packages are in place. Sets vaxo_cmake_launcher, the options that every `cmake -S` of the
# scripts passes: ccache as the compiler launcher when it is installed and works, otherwise an
# empty launcher, so that a build folder configured earlier with ccache builds on without it.
#
# One cache for every clone on the machine, outside any clone: ${XDG_CACHE_HOME:-~/.cache}/
# vaxo-ccache, or VAXO_CCACHE_DIR. Paths below the clone are hashed relative to it and the
# working folder is left out of the hash, so that a clone in another folder hits what this one
# compiled. An object taken from the cache keeps the debug information it was compiled with: its
# compilation folder is that of the clone that compiled it first.
#   VAXO_CCACHE=0   builds without the cache
vaxo_cmake_launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)

vaxo_ccache_works() {
    command -v ccache >/dev/null 2>&1 || return 1
    mkdir -p "$CCACHE_DIR" 2>/dev/null && [ -w "$CCACHE_DIR" ] || return 1
    local probe
    probe=$(mktemp -d) || return 1
    echo 'int vaxo_ccache_probe() { return 1; }' >"$probe/probe.cpp"
    (cd "$probe" && ccache c++ -c probe.cpp -o probe.o) >/dev/null 2>&1 && [ -s "$probe/probe.o" ]
    local works=$?
    rm -rf "$probe"
    return $works
}

if [ "${VAXO_CCACHE:-1}" != 0 ]; then
    export CCACHE_DIR=${VAXO_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vaxo-ccache}
    export CCACHE_BASEDIR
    CCACHE_BASEDIR=$(pwd)
    export CCACHE_NOHASHDIR=true
    # The five build folders of .ci/run (Linux, Windows, ASan, TSan, fuzz) take about 350 MiB.
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
    if vaxo_ccache_works; then
        vaxo_cmake_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    else
        echo "ccache is missing or does not work here ($CCACHE_DIR): building without it" >&2
        unset CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_MAXSIZE
    fi
fi
