#!/usr/bin/env bash
# The Windows release package. Takes the adapter DLL, optimised and with debug information
# (RelWithDebInfo: -O2 -g), from the Windows build folder build-win/ that the Windows tests built
# and ran (building it there when it is missing or out of date), then writes two zip archives into
# dist/:
#   VaxoOrvexAdapter-<version>-win64.zip                    the product an integrator installs:
#       bin/VaxoOrvexAdapter.dll (stripped), bin/VaxoOrvexAdapter.dll.debug (its debug
#       information, named by the DLL's .gnu_debuglink), INSTALL.md, licenses/, SHA256SUMS
#   VaxoOrvexAdapter-<version>-win64-simulated-runtime.zip  the simulated runtime for test
#       machines, laid out as a runtime root: bin/ (rvlib5, quellor, enxlib, vaxo_genicam),
#       share/, applets/, tools/vaxo-host.exe, README.md, licenses/, SHA256SUMS
# The version is the project's VERSION in CMakeLists.txt. scripts/check-windows-package.sh checks
# both archives.
#   scripts/package-windows.sh
#   VAXO_PACKAGE_BUILD_DIR=<dir> VAXO_DIST_DIR=<dir> scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh
source scripts/windows-package-env.sh
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES} zip"
source scripts/stage-timer.sh
vaxo_stage "Package"
source scripts/install-deps.sh

repo=$(pwd)
objcopy=x86_64-w64-mingw32-objcopy
objdump=x86_64-w64-mingw32-objdump

# The same folder and options as VAXO_TARGET=windows scripts/run-tests.sh, so that the package
# holds the very code the Windows suite tested: the tests' own programs are not part of it, and
# the build type is the default's, given here so that a folder configured otherwise is put back.
cmake -S . -B "$vaxo_package_build_dir" -G Ninja "${vaxo_windows_cmake_options[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${vaxo_cmake_launcher[@]}"
# vaxo-host brings the adapter and the whole simulated runtime with it.
cmake --build "$vaxo_package_build_dir" --target VaxoOrvexAdapter vaxo-host

build=$(cd "$vaxo_package_build_dir" && pwd)
runtime=$build/runtime
stage=$build/package
rm -rf "$stage"
mkdir -p "$stage" "$vaxo_dist_dir"
dist=$(cd "$vaxo_dist_dir" && pwd)

# linked_packages <output> <target>: (<output> relative to the build folder) the Debian packages whose files went into one linked binary
# of the build: the archives and start-up objects the linker took (its link map) and the headers
# the compiler read for the binary's own objects (ninja's dependency log); our own files are left
# out. Prints "<file>\t<package>" lines; fails on a file that no package owns, whose licence would
# be unknown.
linked_packages() {
    local output=$1 map=$build/link-maps/$2.map
    [ -f "$map" ] || { echo "no link map $map: was $2 linked with vaxo_link_map?" >&2; return 1; }
    local files owners
    files=$( {
        # "Archive member included to satisfy reference by file (symbol)": archive(member) lines.
        awk '/^Archive member included/ { on = 1; next }
             /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { on = 0 }
             on && /^[^ \t]/ { sub(/\(.*$/, ""); print }' "$map"
        awk '$1 == "LOAD" && $2 ~ /\.(o|obj)$/ { print $2 }' "$map"
        ninja -C "$build" -t inputs "$output" | grep -E '\.(obj|res)$' |
            xargs ninja -C "$build" -t deps | awk '/^ / { print $1 }'
    } | grep '^/' | xargs realpath -e | grep -v "^$repo/" | sort -u)
    # dpkg -S fails as a whole when one file has no owner; each file is looked at below.
    owners=$(xargs dpkg -S <<<"$files" 2>/dev/null || true)
    local file owner
    while IFS= read -r file; do
        owner=$(awk -v file="$file" 'index($0, ": " file) && substr($0, index($0, ": ") + 2) == file {
                    sub(/[:,].*/, ""); print; exit }' <<<"$owners")
        if [ -z "$owner" ]; then
            echo "$output: $file belongs to no Debian package; its licence is unknown" >&2
            return 1
        fi
        printf '%s\t%s\n' "$file" "$owner"
    done <<<"$files"
}

# licenses <folder> <output>:<target>...: the licence texts of every package that went into the
# given binaries: /usr/share/doc/<package>/copyright as <package>.copyright, the texts in
# /usr/share/common-licenses that those files refer to, and README.md naming, per binary, each
# package and the archives and objects linked from it.
licenses() {
    local folder=$1
    shift
    mkdir -p "$folder/common-licenses"
    local record=$folder/.linked
    : >"$record"
    local binary
    for binary in "$@"; do
        linked_packages "${binary%%:*}" "${binary##*:}" |
            sed "s|^|$(basename "${binary%%:*}")\t|" >>"$record"
    done
    local package text
    for package in $(cut -f3 "$record" | sort -u); do
        [ -f "/usr/share/doc/$package/copyright" ] ||
            { echo "package $package has no copyright file" >&2; return 1; }
        cp "/usr/share/doc/$package/copyright" "$folder/$package.copyright"
        for text in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*' \
                "/usr/share/doc/$package/copyright" | sed 's/\.*$//' | sort -u); do
            [ -f "$text" ] || { echo "$package refers to $text, which is missing" >&2; return 1; }
            cp -L "$text" "$folder/common-licenses/$(basename "$(realpath "$text")")"
        done
    done
    local linked
    {
        echo "# Licences"
        echo
        echo "What went into each binary, from the build's link maps and the compiler's dependency"
        echo "records: the Debian package of every linked archive, start-up object and header. Each"
        echo "package's terms are in <package>.copyright; the full texts of the common licences they"
        echo "refer to are in common-licenses/."
        for binary in $(cut -f1 "$record" | awk '!seen[$0]++'); do
            echo
            echo "## $binary"
            echo
            for package in $(awk -F'\t' -v b="$binary" '$1 == b { print $3 }' "$record" | sort -u); do
                linked=$(awk -F'\t' -v b="$binary" -v p="$package" \
                    '$1 == b && $3 == p && $2 ~ /\.(a|o|obj)$/ { n = $2; sub(/.*\//, "", n); print n }' \
                    "$record" | sort -u | paste -sd, - | sed 's/,/, /g')
                echo "- $package: ${linked:-headers (inline functions and templates)}"
            done
        done
    } >"$folder/README.md"
    rm "$record"
}

# sums <folder>: SHA256SUMS over every file below the folder, paths relative to it.
sums() {
    (cd "$1" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
        xargs -d '\n' sha256sum >SHA256SUMS)
}

# archive <folder> <zip>: the folder's contents, in a fixed order, without extra attributes.
archive() {
    rm -f "$2"
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | zip -q -X -@ "$2")
}

# The product: the DLL stripped, its debug information beside it and named by its debuglink.
product=$stage/product
mkdir -p "$product/bin"
dll=$runtime/bin/VaxoOrvexAdapter.dll
if ! "$objdump" -h "$dll" | grep -q '\.debug_info'; then
    echo "$dll has no debug information: the package build must be RelWithDebInfo" >&2
    exit 1
fi
"$objcopy" --only-keep-debug "$dll" "$product/bin/VaxoOrvexAdapter.dll.debug"
"$objcopy" --strip-all "$dll" "$product/bin/VaxoOrvexAdapter.dll"
# The debuglink records the debug file's name (without folder) and its CRC.
(cd "$product/bin" &&
    "$objcopy" --add-gnu-debuglink=VaxoOrvexAdapter.dll.debug VaxoOrvexAdapter.dll)
sed "s/@VERSION@/$vaxo_package_version/g" packaging/windows/INSTALL.md.in >"$product/INSTALL.md"
licenses "$product/licenses" runtime/bin/VaxoOrvexAdapter.dll:VaxoOrvexAdapter
sums "$product"
archive "$product" "$dist/$vaxo_product_archive"

# The simulated runtime, as the build lays it out, its programs stripped; the host tool in tools/.
simulated=$stage/simulated-runtime
mkdir -p "$simulated/bin" "$simulated/tools"
for library in rvlib5 quellor enxlib vaxo_genicam; do
    "$objcopy" --strip-all "$runtime/bin/$library.dll" "$simulated/bin/$library.dll"
done
cp -r "$runtime/share" "$runtime/applets" "$simulated/"
for applet in "$simulated"/applets/*.dll; do
    "$objcopy" --strip-all "$applet"
done
"$objcopy" --strip-all "$build/host/vaxo-host.exe" "$simulated/tools/vaxo-host.exe"
sed "s/@VERSION@/$vaxo_package_version/g" packaging/windows/SIMULATED-RUNTIME.md.in \
    >"$simulated/README.md"
licenses "$simulated/licenses" runtime/bin/rvlib5.dll:rvlib5 runtime/bin/quellor.dll:quellor \
    runtime/bin/enxlib.dll:enxlib runtime/bin/vaxo_genicam.dll:vaxo_genicam \
    runtime/applets/InfoApplet.dll:rvsim_info_applet \
    runtime/applets/NoInfoApplet.dll:rvsim_no_info_applet \
    runtime/applets/NegativeInfoApplet.dll:rvsim_negative_info_applet \
    host/vaxo-host.exe:vaxo-host
sums "$simulated"
archive "$simulated" "$dist/$vaxo_simulated_archive"

for zip in "$vaxo_product_archive" "$vaxo_simulated_archive"; do
    echo "$dist/$zip: $(stat -c %s "$dist/$zip") bytes"
    unzip -l "$dist/$zip" | sed 's/^/    /'
done
