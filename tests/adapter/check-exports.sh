#!/usr/bin/env bash
# Fails unless the library's dynamic symbol table defines exactly the fifteen entry points
# (plus the linker's own section markers).
set -euo pipefail
expected="ExecuteCommand GetFeatureAttr GetFeatureName GetFeatureType GetImage GetImageAttributes GetValidEnum GetVideoChannel ReadValue ReleaseVideoChannel SetupCommonParams StartAcquisition StopAcquisition WaitForIntegration WriteValue"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | grep -vE '^(_init|_fini|_edata|_end|__bss_start)$' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
    echo "exported: $actual"
    echo "expected: $expected"
    exit 1
fi
