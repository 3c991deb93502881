#!/usr/bin/env bash
# Checks the archives that scripts/package-windows.sh wrote, as an integrator would receive them:
# unpacks both into a fresh folder (build-win/package-check/), verifies the sums and the
# product's contents, the stripped DLL's export table against adapter/VaxoOrvexAdapter.def, its
# debug link and debug file, its imports and its version resource; then lays out a runtime root
# (the simulated runtime with the product's DLL in <root>/bin beside rvlib5.dll) and, under Wine
# with no VAXODIR5 or VAXODIR5_64 set, has the host tool load the DLL by its full path, list every
# channel, acquire a few images from each working one and read "OrvAdapterVersion". Every check
# runs; any failure is listed at the end and fails the script.
#   scripts/check-windows-package.sh
#   VAXO_PACKAGE_BUILD_DIR=<dir> VAXO_DIST_DIR=<dir> scripts/check-windows-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh
source scripts/windows-package-env.sh
VAXO_EXTRA_PACKAGES="${VAXO_EXTRA_PACKAGES} unzip jq"
source scripts/stage-timer.sh
vaxo_stage "Package check"
source scripts/install-deps.sh

objcopy=x86_64-w64-mingw32-objcopy
objdump=x86_64-w64-mingw32-objdump
version=$vaxo_package_version
product_zip=$vaxo_dist_dir/$vaxo_product_archive
simulated_zip=$vaxo_dist_dir/$vaxo_simulated_archive
for zip in "$product_zip" "$simulated_zip"; do
    [ -f "$zip" ] || { echo "$zip is missing: run scripts/package-windows.sh first" >&2; exit 1; }
done

mkdir -p "$vaxo_package_build_dir"
check_dir=$(cd "$vaxo_package_build_dir" && pwd)/package-check
rm -rf "$check_dir"
product=$check_dir/product
root=$check_dir/root
mkdir -p "$product" "$root"
unzip -q "$product_zip" -d "$product"
unzip -q "$simulated_zip" -d "$root"
dll=$product/bin/VaxoOrvexAdapter.dll

failures=()
passed=0
# check <what> <command...>: runs one check; its output is shown when it fails.
check() {
    local what=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok      $what"
    else
        failures+=("$what")
        echo "FAILED  $what"
        [ -n "$output" ] && sed 's/^/        /' <<<"$output"
    fi
    return 0
}

# The check functions run where errexit does not apply (inside "if"): each failure returns 1
# itself.

# Every file of the folder is listed in its SHA256SUMS, every listed file is there, every sum fits.
sums_cover_folder() {
    (
        cd "$1"
        diff <(find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort) \
            <(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort) &&
            sha256sum --check --strict --quiet SHA256SUMS
    )
}

# The product holds the DLL, its debug file, the install note, licences and sums; nothing of the
# simulated runtime.
product_contents() {
    local file
    for file in bin/VaxoOrvexAdapter.dll bin/VaxoOrvexAdapter.dll.debug INSTALL.md SHA256SUMS \
        licenses/README.md; do
        [ -s "$product/$file" ] || { echo "$file is missing"; return 1; }
    done
    ls "$product"/licenses/*.copyright >/dev/null || { echo "no licence texts"; return 1; }
    local unexpected
    unexpected=$(cd "$product" && find . -type f | sed 's|^\./||' |
        grep -Ev '^(bin/VaxoOrvexAdapter\.dll(\.debug)?|INSTALL\.md|SHA256SUMS|licenses/.+)$' || true)
    [ -z "$unexpected" ] || { echo "unexpected files: $unexpected"; return 1; }
}

# The simulated runtime archive holds the stand-in libraries and no adapter.
simulated_contents() {
    local file
    for file in bin/rvlib5.dll bin/quellor.dll bin/enxlib.dll bin/vaxo_genicam.dll \
        share/rvsim/boards.json tools/vaxo-host.exe; do
        [ -s "$root/$file" ] || { echo "$file is missing"; return 1; }
    done
    ! find "$root" -iname 'VaxoOrvexAdapter*.dll*' | grep . || { echo "holds the adapter"; return 1; }
}

# The fifteen names of the module-definition file at their ordinals, and no other export.
exports_match_def() {
    local expected actual base
    expected=$(awk '$2 ~ /^@[0-9]+$/ { sub(/@/, "", $2); print $1, $2 }' \
        adapter/VaxoOrvexAdapter.def | LC_ALL=C sort)
    [ "$(wc -l <<<"$expected")" -eq 15 ] || { echo "the .def does not list 15 exports"; return 1; }
    local table
    table=$("$objdump" -p "$dll")
    base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$table")
    [ -n "$base" ] || { echo "no export table"; return 1; }
    # "[Ordinal/Name Pointer] Table" lines: "[  21] ExecuteCommand", the index counting from base.
    actual=$(awk -v base="$base" '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
                                  on && /^$/ { on = 0 }
                                  on && /^\t\[/ { gsub(/[\[\]]/, " "); print $2, $1 + base }' \
        <<<"$table" | LC_ALL=C sort)
    diff <(echo "$expected") <(echo "$actual") || return 1
    # No function exported by ordinal only.
    local functions
    functions=$(awk '/^Export Address Table -- Ordinal Base/ { on = 1; next } on && /^$/ { on = 0 }
                     on && / Export RVA$/' <<<"$table" | wc -l)
    [ "$functions" -eq 15 ] || { echo "$functions functions in the export address table"; return 1; }
}

# Only the system's own DLLs: the C and C++ runtimes are linked in.
imports_only_system() {
    local imported
    imported=$("$objdump" -p "$dll" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    diff <(printf 'kernel32.dll\nmsvcrt.dll\n') <(echo "$imported")
}

# No debug information left in the DLL; all of it in the debug file.
dll_stripped() {
    local sections
    sections=$("$objdump" -h "$dll")
    ! grep '\.debug_' <<<"$sections" || { echo "the DLL still carries debug sections"; return 1; }
    "$objdump" -h "$product/bin/VaxoOrvexAdapter.dll.debug" | grep -q '\.debug_info' ||
        { echo "the debug file has no .debug_info"; return 1; }
}

# .gnu_debuglink names the debug file and carries its CRC-32 (the one gzip's trailer holds).
debuglink_names_debug_file() {
    local link=$check_dir/debuglink.bin
    "$objcopy" --dump-section ".gnu_debuglink=$link" "$dll" "$check_dir/debuglink-copy.dll" ||
        return 1
    local name
    name=$(tr '\0' '\n' <"$link" | head -n 1)
    [ "$name" = VaxoOrvexAdapter.dll.debug ] || { echo "debuglink names '$name'"; return 1; }
    local stored computed
    stored=$(tail -c 4 "$link" | od -An -tx1 | tr -d ' \n')
    computed=$(gzip -c "$product/bin/VaxoOrvexAdapter.dll.debug" | tail -c 8 | head -c 4 |
        od -An -tx1 | tr -d ' \n')
    [ "$stored" = "$computed" ] || { echo "debuglink CRC $stored, debug file CRC $computed"; return 1; }
}

# A debugger finds source lines through the debug link: addr2line resolves the export
# GetVideoChannel of the stripped DLL to the adapter's source.
debugger_finds_lines() {
    local table image_base rva
    table=$("$objdump" -p "$dll")
    image_base=$(awk '$1 == "ImageBase" { print $2 }' <<<"$table")
    # Ordinal 1 is GetVideoChannel: the first line of the export address table.
    rva=$(awk '/^Export Address Table -- Ordinal Base/ { on = 1; next }
               on && /\+base\[ *1\]/ { print $(NF - 2); exit }' <<<"$table")
    [ -n "$image_base" ] && [ -n "$rva" ] || { echo "no address for GetVideoChannel"; return 1; }
    local address location
    address=$(printf '0x%x' $((0x$image_base + 0x$rva)))
    location=$(x86_64-w64-mingw32-addr2line -f -e "$dll" "$address")
    echo "$location"
    grep -q '^GetVideoChannel$' <<<"$location" && grep -q 'VaxoOrvexAdapter\.cpp:[0-9]' <<<"$location"
}

# The version resource, read back from the DLL: numbers and strings of the project's version.
version_resource() {
    local resource numbers
    resource=$(x86_64-w64-mingw32-windres -i "$dll" -O rc) || return 1
    numbers="$(tr '.' ',' <<<"$version" | sed 's/,/, /g'), 0"
    local expected
    for expected in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
        "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
        'VALUE "OriginalFilename", "VaxoOrvexAdapter.dll"' 'VALUE "ProductName", "[^"]' \
        'VALUE "FileDescription", "[^"]'; do
        grep -q "^ *$expected" <<<"$resource" || { echo "no '$expected' in"; echo "$resource"; return 1; }
    done
}

echo "== Archives"
check "product archive: SHA256SUMS covers every file and verifies" sums_cover_folder "$product"
check "simulated runtime archive: SHA256SUMS covers every file and verifies" sums_cover_folder "$root"
check "product archive holds the DLL, debug file, install note and licences, nothing else" \
    product_contents
check "simulated runtime archive holds the stand-in libraries and no adapter" simulated_contents
echo "== The DLL"
check "exports exactly the fifteen names at the ordinals of VaxoOrvexAdapter.def" exports_match_def
check "imports only kernel32.dll and msvcrt.dll" imports_only_system
check "is stripped; the debug file holds the debug information" dll_stripped
check ".gnu_debuglink names VaxoOrvexAdapter.dll.debug with its CRC" debuglink_names_debug_file
check "addr2line finds GetVideoChannel's source line through the debug link" debugger_finds_lines
check "version resource: $version" version_resource

echo "== Under Wine, loaded from a runtime root laid out from the archives"
cp "$dll" "$root/bin/"
vaxo_start_wine "$check_dir"
# Nothing but the DLL's own location may name the root; the host tool gives the simulated boards
# their sample applets itself when no applet variable is set.
unset VAXODIR5 VAXODIR5_64 RVSIM_CONFIG
for board in 0 1 2 3 4 5 6 7; do unset "VAXO_ORVEX_APPLET_$board"; done
adapter=$(winepath -w "$root/bin/VaxoOrvexAdapter.dll")
host=(wine "$root/tools/vaxo-host.exe" --adapter "$adapter"
    --adapter-log "$(winepath -w "$check_dir/adapter.log")")

channels_json=$check_dir/channels.json
listed() {
    "${host[@]}" -q channels --json | tr -d '\r' >"$channels_json" || return 1
    cat "$channels_json"
    jq -e '[.[] | select(.failed | not)] | length > 0' "$channels_json" >/dev/null
}
check "the host lists the channels, at least one of them working" listed

acquires() {
    "${host[@]}" -q acquire -c "$1" --frames 5 --no-progress --summary json | tr -d '\r' \
        >"$check_dir/acquire-$1.json" || { cat "$check_dir/acquire-$1.json"; return 1; }
    jq -e '.frames == 5' "$check_dir/acquire-$1.json" >/dev/null ||
        { cat "$check_dir/acquire-$1.json"; return 1; }
}
feature_version() {
    local read
    read=$("${host[@]}" -q get -c "$1" OrvAdapterVersion | tr -d '\r') || return 1
    [ "$read" = "$version" ] || { echo "OrvAdapterVersion '$read'"; return 1; }
}
if [ -s "$channels_json" ]; then
    for index in $(jq -r '.[] | select(.failed | not) | .index' "$channels_json"); do
        name=$(jq -r ".[] | select(.index == $index) | .name" "$channels_json")
        check "channel $index \"$name\": 5 images acquired" acquires "$index"
        check "channel $index: OrvAdapterVersion is $version" feature_version "$index"
    done
    for index in $(jq -r '.[] | select(.failed) | .index' "$channels_json"); do
        echo "        channel $index failed as configured: $(jq -r ".[] | select(.index == $index) | .error" \
            "$channels_json")"
    done
fi

echo
if [ ${#failures[@]} -gt 0 ]; then
    echo "Windows package check FAILED: ${#failures[@]} of $((passed + ${#failures[@]})) checks" >&2
    printf '  %s\n' "${failures[@]}" >&2
    exit 1
fi
echo "Windows package check: all $passed checks passed ($check_dir)"
