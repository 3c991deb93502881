# The Windows release package's names, shared by package-windows.sh and check-windows-package.sh:
# the version (the project's VERSION in CMakeLists.txt), the build and output folders and the two
# archives' names.
vaxo_package_version=$(sed -n 's/^project(VaxoOrvexAdapter VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$vaxo_package_version" ]; then
    echo "no version in CMakeLists.txt's project()" >&2
    exit 1
fi
vaxo_package_build_dir=${VAXO_PACKAGE_BUILD_DIR:-build-win}
vaxo_dist_dir=${VAXO_DIST_DIR:-dist}
vaxo_product_archive=VaxoOrvexAdapter-$vaxo_package_version-win64.zip
vaxo_simulated_archive=VaxoOrvexAdapter-$vaxo_package_version-win64-simulated-runtime.zip
