#pragma once
// The operations of a simulated camera library leave it by ordinal. ELF has no ordinals, so each
// operation is exported under the symbol "ordinal_<n>" of its ordinal (the asm label), while the
// source keeps its role name; on Windows the library's .def file exports those symbols by ordinal
// only.

// Declares an operation with its role name and the <role>_fn type of the library's header,
// exported as ordinal_<n>; ordinal is the header's constant for it, checked against n.
#define CAMSIM_ORDINAL_EXPORT(role, n, ordinal)                              \
    static_assert(ordinal == n, #role " is exported under its own ordinal"); \
    extern "C" role##_fn role __asm__("ordinal_" #n) __attribute__((visibility("default")))

// Declares a test control of the library, exported by name.
#define CAMSIM_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))
