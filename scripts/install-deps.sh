# Installs the Debian packages the build needs, when any is missing. Sourced by the other scripts.
vaxo_packages=(
    cmake ninja-build g++
    libboost-thread-dev libboost-filesystem-dev libboost-system-dev libboost-chrono-dev
    libgtest-dev libgmock-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libpng-dev
    libstb-dev
)
vaxo_missing=()
for package in "${vaxo_packages[@]}" ${VAXO_EXTRA_PACKAGES:-}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        vaxo_missing+=("$package")
done
if [ ${#vaxo_missing[@]} -gt 0 ]; then
    echo "Installing: ${vaxo_missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${vaxo_missing[@]}"
fi
