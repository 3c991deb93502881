# Installs the Debian packages the build needs, when any is missing, and sets up the compiler
# cache (compiler-cache.sh) and the stage timer (stage-timer.sh). Sourced by the other scripts
# from the clone's root.
vaxo_packages=(
    cmake ninja-build g++
    libboost-thread-dev libboost-filesystem-dev libboost-system-dev libboost-chrono-dev
    libgtest-dev libgmock-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libpng-dev
    libstb-dev
)
# Wanted but not needed: the build goes on without them when they cannot be installed.
vaxo_optional_packages=(ccache)
source scripts/stage-timer.sh

vaxo_missing_of() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            echo "$package"
    done
}

vaxo_apt_install() {
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$@"
}

mapfile -t vaxo_missing < <(vaxo_missing_of "${vaxo_packages[@]}" ${VAXO_EXTRA_PACKAGES:-})
mapfile -t vaxo_missing_optional < <(vaxo_missing_of "${vaxo_optional_packages[@]}")
if [ ${#vaxo_missing[@]} -gt 0 ] || [ ${#vaxo_missing_optional[@]} -gt 0 ]; then
    vaxo_stage_before=${VAXO_STAGE_CURRENT:-}
    vaxo_stage "Debian packages"
    if [ ${#vaxo_missing[@]} -gt 0 ]; then
        echo "Installing: ${vaxo_missing[*]}"
        vaxo_apt_install "${vaxo_missing[@]}"
    fi
    if [ ${#vaxo_missing_optional[@]} -gt 0 ]; then
        echo "Installing (optional): ${vaxo_missing_optional[*]}"
        vaxo_apt_install "${vaxo_missing_optional[@]}" ||
            echo "could not install ${vaxo_missing_optional[*]}: going on without" >&2
    fi
    if [ -n "$vaxo_stage_before" ]; then vaxo_stage "$vaxo_stage_before"; fi
fi
source scripts/compiler-cache.sh
